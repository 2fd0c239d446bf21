/*
 * Turns screens and sound into one video file. Two paths share the videowriter: a GIF goes through
 * the gif_ calls, the other kinds through the FFmpeg functions in av, with a codec context, a
 * stream and a reused frame for picture and for sound. video_open sets it all up, video_frame and
 * video_sound then feed it in any mix, and video_close drains the encoders, ends the file and
 * frees the writer. Counts of frames and samples sent serve as the timestamps, so neither depends
 * on the clock.
 */
#include "host/video/video.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host/pc/lineout.h"
#include "host/video/avapi.h"
#include "host/video/gif.h"
#include "host/window/window_render.h"

namespace {

std::string averror(int e)
{
    char b[AV_ERROR_MAX_STRING_SIZE] = {};
    av.av_strerror(e, b, sizeof b);
    return b;
}

// One row of settings for a kind; the formats are what the encoder is fed, so openvideo and
// openaudio choose their conversions by them.
struct videocodecs {
    const char* format;  // the muxer
    const char* video;   // the encoders
    const char* audio;   // null: no sound
    AVPixelFormat pix;
    AVSampleFormat samplefmt;
    int rate;
};

videocodecs codecsof(videokind k)
{
    switch (k) {
    case video_mp4: return {"mp4", "libx264", "aac", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_FLTP, (int)lineout_rate};
    // Opus has no 44100 Hz mode, so this kind's sound is resampled, in openaudio's converter, to
    // 48000.
    case video_webm: return {"webm", "libvpx-vp9", "libopus", AV_PIX_FMT_YUV420P, AV_SAMPLE_FMT_FLT, 48000};
    // Pixels and 16-bit samples reach these lossless encoders at their own depth and rate, so
    // nothing is rounded away.
    case video_mkv: return {"matroska", "ffv1", "flac", AV_PIX_FMT_BGR0, AV_SAMPLE_FMT_S16, (int)lineout_rate};
    case video_gif: break;
    }
    return {"gif", nullptr, nullptr, AV_PIX_FMT_PAL8, AV_SAMPLE_FMT_NONE, 0};  // giflib
}

// ctx and frame belong to the writer and freeall frees them; st belongs to the AVFormatContext and
// goes with it.
struct stream {
    AVCodecContext* ctx = nullptr;
    AVStream* st = nullptr;
    AVFrame* frame = nullptr;
};

}  // namespace

// Everything an open video holds. The pointers start null, so a writer whose opening stopped
// halfway can still go through video_close.
struct videowriter {
    std::string path;
    videokind kind;
    videocodecs codecs;
    int w = 0, h = 0;
    AVFormatContext* fmt = nullptr;
    bool fileopen = false;
    bool created = false;  // the file is ours to remove
    stream vid, aud;
    AVPacket* pkt = nullptr;
    SwsContext* sws = nullptr;
    SwrContext* swr = nullptr;
    // Doubles as the next picture's pts; for a GIF it counts the frames written, which picks the
    // next one to take.
    int64_t frames = 0;            // video frames sent
    int64_t shown = 0;             // frames of the 70 a second given
    gifwriter* gif = nullptr;
    int64_t samples = 0;           // audio samples sent, at the encoder's rate
    // In the encoder's sample format; video_sound appends and sendsound takes from the front.
    std::vector<uint8_t> pending;  // converted samples short of an encoder's frame
    int samplebytes = 0;
    int chunk = 0;  // samples an audio frame
    winscreen screen;
    std::vector<uint32_t> rgb;  // the scaled frame (GIF: the colours' indices)
    std::vector<uint8_t> indices;
};

namespace {

// A GIF's delays are in 1/100 s, and viewers (browsers, FFmpeg) play a
// delay under 2 as 10: a GIF shows 50 frames a second, each delay 2, each
// frame the one of the 70 that shows at its moment.
constexpr int gif_fps = 50;

// Send frame (null: the end) to s's encoder and write what comes out.
bool encode(videowriter& v, stream& s, AVFrame* frame, std::string& why)
{
    // Each call empties the encoder down to EAGAIN below, so it has room for the next frame here.
    // One frame may yield no packet, or several.
    int e = av.avcodec_send_frame(s.ctx, frame);
    if (e < 0) {
        why = "can't encode: " + averror(e);
        return false;
    }
    for (;;) {
        e = av.avcodec_receive_packet(s.ctx, v.pkt);
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF)
            return true;
        if (e < 0) {
            why = "can't encode: " + averror(e);
            return false;
        }
        // One tick of the encoder's 1/70 s time base, so it must be set before the rescaling
        // below.
        if (&s == &v.vid)
            v.pkt->duration = 1;
        // avformat_write_header may have given the stream another time base. With one of 1/1000 s,
        // pts 35 of 1/70 s becomes 500.
        av.av_packet_rescale_ts(v.pkt, s.ctx->time_base, s.st->time_base);
        v.pkt->stream_index = s.st->index;
        // This takes over the packet's data and leaves pkt blank, ready for the next receive. It
        // also orders picture and sound packets by time.
        e = av.av_interleaved_write_frame(v.fmt, v.pkt);
        if (e < 0) {
            why = averror(e);
            return false;
        }
    }
}

// Makes the stream, context and frame, for the caller to set up before openstream. On failure what
// was made stays in s, for video_close to free.
bool addstream(videowriter& v, stream& s, const char* name, std::string& why)
{
    const AVCodec* c = av.avcodec_find_encoder_by_name(name);
    if (!c) {
        why = std::string("the FFmpeg libraries have no ") + name + " encoder";
        return false;
    }
    s.st = av.avformat_new_stream(v.fmt, nullptr);
    s.ctx = av.avcodec_alloc_context3(c);
    s.frame = av.av_frame_alloc();
    if (!s.st || !s.ctx || !s.frame) {
        why = "out of memory";
        return false;
    }
    // Some containers keep the codec's setup data in the file's header instead of in the packets;
    // the encoder must know before it is opened.
    if (v.fmt->oformat->flags & AVFMT_GLOBALHEADER)
        s.ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    s.ctx->thread_count = 0;  // as many as the host has
    return true;
}

bool openstream(stream& s, const char* name, std::string& why)
{
    int e = av.avcodec_open2(s.ctx, nullptr, nullptr);
    if (e < 0) {
        why = std::string("can't start the ") + name + " encoder: " + averror(e);
        return false;
    }
    // Only after avcodec_open2, which fills in the setup data that the muxer needs from the
    // context.
    e = av.avcodec_parameters_from_context(s.st->codecpar, s.ctx);
    if (e < 0) {
        why = averror(e);
        return false;
    }
    s.st->time_base = s.ctx->time_base;
    return true;
}

// Size, format and options must be in the context before openstream; the frame's buffer and the
// colour converter follow once the encoder has accepted them.
bool openvideo(videowriter& v, std::string& why)
{
    const videocodecs& c = v.codecs;
    if (!addstream(v, v.vid, c.video, why))
        return false;
    AVCodecContext* x = v.vid.ctx;
    x->width = v.w;
    x->height = v.h;
    x->pix_fmt = c.pix;
    // A tick is one frame, so video_frame can use the frame's number as its pts.
    x->time_base = {1, video_fps};
    x->framerate = {video_fps, 1};
    x->sample_aspect_ratio = {1, 1};
    v.vid.st->avg_frame_rate = x->framerate;
    if (c.pix == AV_PIX_FMT_YUV420P) {
        // BT.709 at video range, and the streams say so.
        x->colorspace = AVCOL_SPC_BT709;
        x->color_primaries = AVCOL_PRI_BT709;
        x->color_trc = AVCOL_TRC_BT709;
        x->color_range = AVCOL_RANGE_MPEG;
        // A key frame at least every 140 frames, so seeking finds one within 2 seconds.
        x->gop_size = 2 * video_fps;
    }
    void* o = x->priv_data;
    switch (v.kind) {
    case video_mp4:
        av.av_opt_set(o, "preset", "fast", 0);
        av.av_opt_set(o, "crf", "18", 0);
        break;
    case video_webm:
        // With libvpx-vp9 a bit rate of 0 makes crf a constant quality; otherwise the rate would
        // cap it.
        x->bit_rate = 0;
        av.av_opt_set(o, "crf", "30", 0);
        av.av_opt_set(o, "deadline", "realtime", 0);  // three times faster than "good", as sharp
        av.av_opt_set(o, "cpu-used", "6", 0);
        av.av_opt_set(o, "row-mt", "1", 0);
        av.av_opt_set(o, "tile-columns", "2", 0);
        break;
    case video_mkv:
        // FFV1's version 3, the one that has slices and their checksums, set below.
        x->level = 3;
        av.av_opt_set(o, "slices", "4", 0);
        av.av_opt_set(o, "slicecrc", "1", 0);
        break;
    case video_gif: break;
    }
    if (!openstream(v.vid, c.video, why))
        return false;
    v.vid.frame->format = x->pix_fmt;
    v.vid.frame->width = v.w;
    v.vid.frame->height = v.h;
    int e = av.av_frame_get_buffer(v.vid.frame, 0);
    if (e < 0) {
        why = averror(e);
        return false;
    }
    if (c.pix == AV_PIX_FMT_YUV420P) {
        // Same size on both sides: render_scale has already scaled, and this only converts
        // colours. The lossless kind takes BGR0 as it is and leaves sws null.
        v.sws = av.sws_getContext(v.w, v.h, AV_PIX_FMT_BGR0, v.w, v.h, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr,
                                  nullptr, nullptr);
        if (!v.sws) {
            why = "can't convert the pictures";
            return false;
        }
        const int* coef = av.sws_getCoefficients(SWS_CS_ITU709);
        // Full-range RGB in (1), video-range YUV out (0), to match the tags set on the context;
        // brightness 0, and contrast and saturation of 1.0 in 16.16 fixed point.
        av.sws_setColorspaceDetails(v.sws, coef, 1, coef, 0, 0, 1 << 16, 1 << 16);
    }
    return true;
}

// Sets up a mono encoder and the converter from the line out's 16-bit samples to its format and
// rate. A writer without sound never comes here, and its null swr tells the other functions so.
bool openaudio(videowriter& v, std::string& why)
{
    const videocodecs& c = v.codecs;
    if (!addstream(v, v.aud, c.audio, why))
        return false;
    AVCodecContext* x = v.aud.ctx;
    x->sample_fmt = c.samplefmt;
    x->sample_rate = c.rate;
    x->time_base = {1, c.rate};
    av.av_channel_layout_default(&x->ch_layout, 1);
    if (v.kind != video_mkv)
        x->bit_rate = 128000;
    if (!openstream(v.aud, c.audio, why))
        return false;
    // Bytes of one sample, 16-bit or float. With a single channel, planar and packed samples lie
    // the same way, so data[0] holds them all.
    v.samplebytes = c.samplefmt == AV_SAMPLE_FMT_S16 ? 2 : 4;
    // A frame_size of 0 means the encoder takes frames of any length, and 4096 is then the choice
    // here.
    v.chunk = x->frame_size > 0 ? x->frame_size : 4096;
    AVChannelLayout mono;
    av.av_channel_layout_default(&mono, 1);
    int e = av.swr_alloc_set_opts2(&v.swr, &mono, c.samplefmt, c.rate, &mono, AV_SAMPLE_FMT_S16,
                                   (int)lineout_rate, 0, nullptr);
    if (e >= 0)
        e = av.swr_init(v.swr);
    if (e < 0) {
        why = "can't convert the sound: " + averror(e);
        return false;
    }
    return true;
}

// Encode the whole frames of the converted samples (all of them: the last
// one short).
bool sendsound(videowriter& v, bool all, std::string& why)
{
    const size_t bytes = (size_t)v.chunk * v.samplebytes;
    size_t at = 0;
    // With frames of 1024 samples of 4 bytes, 10000 pending bytes give two frames of 4096 and
    // leave 1808; with all set, those go out as a third frame.
    while (v.pending.size() - at >= bytes || (all && v.pending.size() > at)) {
        size_t n = std::min(bytes, v.pending.size() - at);
        AVFrame* f = v.aud.frame;
        f->format = v.aud.ctx->sample_fmt;
        f->sample_rate = v.aud.ctx->sample_rate;
        // Set back to a full frame each time: the buffer is sized by it, and a short last frame
        // lowers it below.
        f->nb_samples = v.chunk;
        av.av_channel_layout_default(&f->ch_layout, 1);
        // The first call allocates the buffer. Later the encoder may still hold a reference to the
        // previous samples, so the frame must be made writable before it is overwritten.
        int e = f->data[0] ? av.av_frame_make_writable(f) : av.av_frame_get_buffer(f, 0);
        if (e < 0) {
            why = averror(e);
            return false;
        }
        bool small = v.aud.ctx->codec->capabilities &
                     (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
        std::memcpy(f->data[0], v.pending.data() + at, n);
        if (n < bytes) {
            // Such an encoder takes the short frame as it is: 1808 bytes of 4-byte samples are 452
            // samples.
            if (small)
                f->nb_samples = (int)(n / v.samplebytes);
            else
                std::memset(f->data[0] + n, 0, bytes - n);  // the last frame filled with silence
        }
        // The time base is one sample, so the count of samples sent so far is the frame's time.
        f->pts = v.samples;
        v.samples += f->nb_samples;
        at += n;
        if (!encode(v, v.aud, f, why))
            return false;
    }
    v.pending.erase(v.pending.begin(), v.pending.begin() + (long)at);
    return true;
}

// Copes with a half-opened writer. The output is closed before the format context, since pb is a
// field of it.
void freeall(videowriter* v)
{
    if (v->kind == video_gif) {
        delete v;
        return;
    }
    for (stream* s : {&v->vid, &v->aud}) {
        av.avcodec_free_context(&s->ctx);
        av.av_frame_free(&s->frame);
    }
    av.av_packet_free(&v->pkt);
    if (v->sws)
        av.sws_freeContext(v->sws);
    av.swr_free(&v->swr);
    if (v->fmt) {
        if (v->fileopen)
            av.avio_closep(&v->fmt->pb);
        av.avformat_free_context(v->fmt);
    }
    delete v;
}

// The screen just drawn as the colours' indices, scaled, with its palette:
// a graphics screen has the DAC's 256 colours, a text screen 16.
bool giframe(videowriter& v, const videoscreen& s, std::string& why)
{
    uint32_t pal[256] = {};
    const size_t n = (size_t)v.screen.w * v.screen.h;
    // video_frame has already run render_vga, so the screen has its size; its colours are now
    // replaced by the raw pixel indices.
    if (s.graphics) {
        for (int i = 0; i < 256; ++i)
            pal[i] = (uint32_t)dac8(s.dac[i * 3]) << 16 | (uint32_t)dac8(s.dac[i * 3 + 1]) << 8 |
                     dac8(s.dac[i * 3 + 2]);
        for (size_t i = 0; i < n; ++i)
            v.screen.px[i] = s.pixels[i];
    } else {
        // The palette is built in order of first appearance: colours A, A, B give entries 0 and 1
        // and the indices 0, 0, 1.
        int used = 0;
        // No 00RRGGBB colour has all bits set, so the first pixel is always looked up. After that,
        // runs of one colour skip the search.
        uint32_t last = ~0u, lastindex = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t c = v.screen.px[i];
            if (c != last) {
                int k = 0;
                while (k < used && pal[k] != c)
                    ++k;
                if (k == used && used < 256)
                    pal[used++] = c;
                last = c;
                lastindex = (uint32_t)std::min(k, 255);
            }
            v.screen.px[i] = lastindex;
        }
    }
    // Nearest neighbour copies values without mixing them, so indices can be scaled like colours;
    // a blending scaler would make up wrong ones.
    render_scale(v.screen, v.rgb.data(), v.w, v.h, v.w, {0, 0, v.w, v.h});
    for (size_t i = 0; i < v.rgb.size(); ++i)
        v.indices[i] = (uint8_t)v.rgb[i];
    return gif_frame(v.gif, v.indices.data(), pal, 100 / gif_fps, why);
}

}  // namespace

void dropfile(const std::string& path)
{
    // With ec, a path that can't be examined counts as no regular file instead of throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec))
        std::remove(path.c_str());  // never a device or a pipe that the name led to
}

bool video_kindof(const std::string& path, videokind& kind)
{
    // Stopping at a slash too keeps a dot in a directory's name from counting: "a.b/clip" finds
    // the slash and has no kind, "clip.MP4" becomes mp4.
    size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return false;
    std::string ext = path.substr(dot + 1);
    for (char& ch : ext)
        ch = (char)std::tolower((unsigned char)ch);
    static const struct {
        const char* ext;
        videokind kind;
    } kinds[] = {{"mp4", video_mp4}, {"webm", video_webm}, {"mkv", video_mkv}, {"gif", video_gif}};
    for (auto& k : kinds)
        if (ext == k.ext) {
            kind = k.kind;
            return true;
        }
    return false;
}

bool video_available(std::string& why)
{
    if (!av_load(why))
        return false;
    av.av_log_set_level(AV_LOG_ERROR);
    return true;
}

videowriter* video_open(const std::string& path, videokind kind, int w, int h, std::string& why)
{
    // A GIF needs none of the FFmpeg libraries, so it works where they are missing.
    if (kind != video_gif && !video_available(why))
        return nullptr;
    auto* v = new videowriter;
    v->path = path;
    v->kind = kind;
    v->codecs = codecsof(kind);
    v->w = w;
    v->h = h;
    v->rgb.resize((size_t)w * h);
    if (kind == video_gif) {
        v->indices.resize((size_t)w * h);
        if (!(v->gif = gif_open(path, w, h, why))) {
            delete v;
            return nullptr;
        }
        v->created = true;
        return v;
    }
    // Closes with keep false, which frees whatever exists so far. The separate string keeps the
    // first reason in why.
    auto fail = [&]() -> videowriter* {
        std::string ignored;
        video_close(v, false, ignored);
        return nullptr;
    };
    // The name is a file's, whatever it looks like (never another protocol).
    const std::string url = "file:" + path;
    int e = av.avformat_alloc_output_context2(&v->fmt, nullptr, v->codecs.format, url.c_str());
    if (e < 0 || !v->fmt) {
        why = std::string("the FFmpeg libraries can't write ") + v->codecs.format + " files";
        return fail();
    }
    v->pkt = av.av_packet_alloc();
    // Before avio_open, so that a missing encoder or refused setting leaves a file already at path
    // untouched.
    if (!v->pkt || !openvideo(*v, why) || (v->codecs.audio && !openaudio(*v, why)))
        return fail();
    e = av.avio_open(&v->fmt->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (e < 0) {
        why = averror(e);
        return fail();
    }
    // From here on a failure also removes the file.
    v->fileopen = v->created = true;
    AVDictionary* opts = nullptr;
    if (kind == video_mp4)
        av.av_dict_set(&opts, "movflags", "+faststart", 0);  // the index first: it plays as it downloads
    // Needs the parameters of both streams, so it comes after openvideo and openaudio, and it must
    // come before any packet.
    e = av.avformat_write_header(v->fmt, &opts);
    av.av_dict_free(&opts);
    if (e < 0) {
        why = averror(e);
        return fail();
    }
    return v;
}

bool video_frame(videowriter* v, const videoscreen& s, std::string& why)
{
    const int64_t given = v->shown++;
    // GIF frame n takes given frame n * 70 / 50, rounded down: 0, 1, 2, 4, 5, 7 and so on, so 3
    // and 6 are left out.
    if (v->kind == video_gif && given != v->frames * video_fps / gif_fps)
        return true;  // not shown at a GIF frame's moment
    const winrect all{0, 0, v->w, v->h};
    if (s.graphics)
        render_vga(v->screen, s.pixels, s.dac);
    else
        render_text(v->screen, s.cells, s.mono, s.curx, s.cury);
    if (v->kind == video_gif) {
        ++v->frames;
        return giframe(*v, s, why);
    }
    AVFrame* f = v->vid.frame;
    // The encoder may still be reading the previous picture from this buffer; drawing over it
    // without this would change frames already sent.
    int e = av.av_frame_make_writable(f);
    if (e < 0) {
        why = averror(e);
        return false;
    }
    if (v->kind == video_mkv) {
        // Drawn straight into the encoder's frame. linesize is in bytes and may include padding,
        // while render_scale wants its pitch in pixels.
        render_scale(v->screen, (uint32_t*)f->data[0], v->w, v->h, f->linesize[0] / 4, all);
    } else {
        render_scale(v->screen, v->rgb.data(), v->w, v->h, v->w, all);
        const uint8_t* src[1] = {(const uint8_t*)v->rgb.data()};
        const int pitch[1] = {v->w * 4};
        av.sws_scale(v->sws, src, pitch, 0, v->h, f->data, f->linesize);
    }
    f->pts = v->frames++;
    return encode(*v, v->vid, f, why);
}

bool video_sound(videowriter* v, const int16_t* samples, size_t n, std::string& why)
{
    if (!v->swr || !n)
        return true;
    // Enough for the converted samples plus some the converter held back: 441 samples at 48000 Hz
    // give 480, and 64 to spare.
    const int room = (int)((int64_t)n * v->codecs.rate / lineout_rate + 64);
    size_t at = v->pending.size();
    v->pending.resize(at + (size_t)room * v->samplebytes);
    uint8_t* out = v->pending.data() + at;
    const uint8_t* in = (const uint8_t*)samples;
    int got = av.swr_convert(v->swr, &out, room, &in, (int)n);
    if (got < 0) {
        v->pending.resize(at);
        why = "can't convert the sound: " + averror(got);
        return false;
    }
    // Cut to what really came out, or the unused room would be encoded as sound.
    v->pending.resize(at + (size_t)got * v->samplebytes);
    return sendsound(*v, false, why);
}

bool video_close(videowriter* v, bool keep, std::string& why)
{
    if (v->kind == video_gif) {
        // gif_close comes first in the condition because it must run even when keep is false: it
        // frees the gifwriter.
        bool ok = gif_close(v->gif, why) && keep;
        if (!ok)
            dropfile(v->path);
        delete v;
        return ok;
    }
    // Without an open file there is nothing to finish, and the encoders may not even exist.
    bool ok = keep && v->fileopen;
    if (ok && v->swr) {
        // What the converter holds back, then the last short frame.
        size_t at = v->pending.size();
        const int room = 4096;
        v->pending.resize(at + (size_t)room * v->samplebytes);
        uint8_t* out = v->pending.data() + at;
        // Null input asks the resampler for its remaining samples.
        int got = av.swr_convert(v->swr, &out, room, nullptr, 0);
        v->pending.resize(at + (size_t)std::max(got, 0) * v->samplebytes);
        // The null frame ends the sound stream and brings out the packets the encoder was still
        // holding.
        ok = sendsound(*v, true, why) && encode(*v, v->aud, nullptr, why);
    }
    ok = ok && encode(*v, v->vid, nullptr, why);
    if (ok) {
        // Only after both encoders are drained, as no packet may follow the trailer.
        int e = av.av_write_trailer(v->fmt);
        if (e < 0) {
            why = averror(e);
            ok = false;
        }
    }
    if (v->fileopen) {
        // Closing writes out the last buffered bytes, so a full disk may show only here. fileopen
        // is cleared so that freeall doesn't close it again.
        int e = av.avio_closep(&v->fmt->pb);
        v->fileopen = false;
        if (ok && e < 0) {
            why = averror(e);
            ok = false;
        }
    }
    // Copied first, since freeall deletes v; the file is removed after it has been closed.
    std::string path = v->path;
    bool created = v->created;
    freeall(v);
    if (!ok && created)
        dropfile(path);
    return ok;
}
