// The FFmpeg libraries (libavutil, libavcodec, libavformat, libswscale,
// libswresample), opened with dlopen when the first video is made: qz runs
// without them and the package only recommends them. Their headers give
// every function's type; the libraries opened are those of the headers'
// major versions, whose structures the code reads.
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

#define QZ_AVUTIL_FUNCTIONS(f)                                                                   \
    f(av_frame_alloc) f(av_frame_free) f(av_frame_get_buffer) f(av_frame_make_writable)          \
    f(av_dict_set) f(av_dict_free) f(av_opt_set) f(av_strerror) f(av_log_set_level)             \
    f(av_channel_layout_default) f(av_channel_layout_uninit)
#define QZ_AVCODEC_FUNCTIONS(f)                                                                  \
    f(avcodec_find_encoder_by_name) f(avcodec_alloc_context3) f(avcodec_open2)                 \
    f(avcodec_free_context) f(avcodec_send_frame) f(avcodec_receive_packet)                     \
    f(avcodec_parameters_from_context) f(av_packet_alloc) f(av_packet_free)                     \
    f(av_packet_rescale_ts)
#define QZ_AVFORMAT_FUNCTIONS(f)                                                                 \
    f(avformat_alloc_output_context2) f(avformat_new_stream) f(avio_open) f(avio_closep)        \
    f(avformat_write_header) f(av_interleaved_write_frame) f(av_write_trailer)                  \
    f(avformat_free_context)
#define QZ_SWSCALE_FUNCTIONS(f)                                                                  \
    f(sws_getContext) f(sws_scale) f(sws_freeContext) f(sws_setColorspaceDetails) f(sws_getCoefficients)
#define QZ_SWRESAMPLE_FUNCTIONS(f) f(swr_alloc_set_opts2) f(swr_init) f(swr_convert) f(swr_free)

#define QZ_AV_FUNCTIONS(f)                                                                       \
    QZ_AVUTIL_FUNCTIONS(f) QZ_AVCODEC_FUNCTIONS(f) QZ_AVFORMAT_FUNCTIONS(f) QZ_SWSCALE_FUNCTIONS(f) \
        QZ_SWRESAMPLE_FUNCTIONS(f)

struct avapi {
#define QZ_AV_MEMBER(name) decltype(&::name) name = nullptr;
    QZ_AV_FUNCTIONS(QZ_AV_MEMBER)
#undef QZ_AV_MEMBER
};

// The table the video encoder calls through, filled by av_load.
extern avapi av;

// The Debian packages of the libraries (for the message when one is missing).
std::string av_packages();

// Open the five libraries and fill av, the first time; true from then on.
// False with the reason in why (what to install) when one is missing or
// lacks a function.
bool av_load(std::string& why);
