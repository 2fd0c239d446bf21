; ---------------------------------------------------------------------------
; music: the mixer
;
; The channels are added in chunks (at most ACCMAX samples, never across a
; tick or the ring's end) into 16-bit sums, each sample through the volume
; table: s * v / 32 for the sample byte s (-128..127) and the volume v
; (0..64, the channel's scaled by endvol).  The clip table turns a sum t
; into the DSP's unsigned byte: t * 5 / (8 n) for n channels (one channel
; at full volume fills 5 / (4 n) of the range), with a soft knee above
; KNEE that reaches 127 only where all channels are at their loudest, so
; that the output never clips and never wraps.

MIXGAIN         equ 10                  ; 16 * 5/8: the gain in 16ths of a step, times n
MAXOUT          equ 160                 ; 128 * 5/4: the loudest sum, unbent
KNEE            equ 254 - MAXOUT        ; where the bend starts: it ends at 127

ACCMAX          equ 256

section bss
volseg          resw    1
clipseg         resw    1
ck              resw    1
mixvol          resb    1
        alignb  4
accbuf          resw    ACCMAX
section text

; the ring (one that does not cross a 64 KB page), the tables, the song
mix_init:
        movzx   eax, word [musseg]
        shl     eax, 4
        lea     edx, [eax + RING - 1]
        xor     edx, eax
        test    edx, 0FFFF0000h
        jz      .ring
        add     eax, 0FFFFh             ; it would: from the page's start on
        xor     ax, ax
.ring:
        shr     eax, 4
        mov     [ringseg], ax
        mov     es, ax
        xor     di, di
        mov     cx, RING / 4
        mov     eax, 80808080h
        rep     stosd
        ; volume table
        mov     ax, [musseg]
        add     ax, MS_VOL
        mov     [volseg], ax
        mov     es, ax
        xor     di, di
        xor     bx, bx
.v:
        xor     cx, cx
.s:
        mov     al, cl
        cbw
        imul    bx
        sar     ax, 5
        stosw
        inc     cl
        jnz     .s
        inc     bx
        cmp     bx, 65
        jb      .v
        ; clip table, for sums -2048 to 2047: x = |t| * MIXGAIN / n in 16ths
        ; of an output step, straight up to KNEE, then bent to reach 127 at
        ; the loudest sum the channels can make (MAXOUT)
        mov     ax, [musseg]
        add     ax, MS_CLIP
        mov     [clipseg], ax
        mov     es, ax
        xor     di, di
        movzx   ecx, byte [nchan]
        mov     ebp, 2 * (MAXOUT - KNEE) * 16
        mov     bx, -2048
.c:
        movsx   eax, bx
        test    eax, eax
        jns     .c0
        neg     eax
.c0:
        imul    eax, eax, MIXGAIN
        xor     edx, edx
        div     ecx
        cmp     eax, KNEE * 16
        jbe     .c2
        cmp     eax, MAXOUT * 16
        jbe     .c1
        mov     eax, MAXOUT * 16
.c1:
        mov     esi, eax
        sub     eax, KNEE * 16
        mul     eax
        div     ebp
        sub     esi, eax
        mov     eax, esi
.c2:
        add     eax, 8
        shr     eax, 4
        test    bx, bx
        jns     .c3
        neg     al
.c3:
        add     al, 128
        stosb
        inc     bx
        cmp     bx, 2048
        jl      .c
        ; periods of the 16 finetunes
        push    ds
        pop     es
        mov     di, pertab
        xor     bx, bx
.ft:
        movzx   ebp, word [ftmul + bx]
        xor     si, si
.pn:
        movzx   eax, word [p0 + si]
        imul    eax, ebp
        add     eax, 16384
        shr     eax, 15
        stosw
        add     si, 2
        cmp     si, NOTES * 2
        jb      .pn
        add     bx, 2
        cmp     bx, 32
        jb      .ft
        ; the song from its start: speed 6, 125 BPM, its first row on the first tick
        ; (or the 15-sample form's CIA count: count / 709379 s a tick, in
        ; samples count * 100000 / 6384411)
        mov     byte [mt_speed], 6
        ; the slides kept to ProTracker's periods with 4 channels and notes
        ; in its octaves, else to the tables' (as libopenmpt plays them)
        mov     dword [perlo], 113 + 856 * 65536
        mov     word [arpcut], 24       ; the arpeggio up to B-3
        cmp     byte [nchan], 4
        jne     .wide
        cmp     byte [widenotes], 0
        je      .lim
.wide:
        mov     dword [perlo], PERMIN + PERMAX * 65536
        mov     word [arpcut], 0        ; up to B-5
.lim:
        mov     byte [mt_count], 5
        mov     al, 125
        call    set_bpm
        movzx   eax, word [mod_cia]
        test    eax, eax
        jz      .bpm
        imul    eax, eax, 100000
        mov     [tnum], eax
        mov     dword [tden], 6384411
.bpm:
        ret

; CX samples into the ring from wpos on, the song's ticks between them
mix_n:
        jcxz    .done
        cmp     word [tleft], 0
        jne     .m
        push    cx
        call    mus_tick
        pop     cx
.m:
        mov     ax, cx
        cmp     ax, [tleft]
        jbe     .a
        mov     ax, [tleft]
.a:
        cmp     ax, ACCMAX
        jbe     .b
        mov     ax, ACCMAX
.b:
        mov     dx, RING
        sub     dx, [wpos]
        cmp     ax, dx
        jbe     .c
        mov     ax, dx
.c:
        sub     cx, ax
        sub     [tleft], ax
        push    cx
        call    mix_chunk
        pop     cx
        jmp     mix_n
.done:
        ret

; AX samples (1 to ACCMAX): the channels' sums, clipped into the ring
mix_chunk:
        mov     [ck], ax
        push    ds
        pop     es
        mov     di, accbuf
        mov     cx, ax
        inc     cx
        shr     cx, 1
        xor     eax, eax
        rep     stosd
        mov     fs, [volseg]
        mov     si, chans
        movzx   cx, byte [nchan]
.ch:
        push    cx
        call    mix_chan
        pop     cx
        add     si, CH_SIZE
        loop    .ch
        mov     es, [ringseg]
        mov     di, [wpos]
        mov     gs, [clipseg]
        mov     si, accbuf
        mov     cx, [ck]
        add     [wpos], cx
        and     word [wpos], RING - 1
        shr     cx, 1
        jnc     .pairs
        mov     bx, [si]
        mov     al, [gs:bx + 2048]
        stosb
        add     si, 2
.pairs:
        jcxz    .done
.p:
        mov     bx, [si]
        mov     al, [gs:bx + 2048]
        mov     bx, [si + 2]
        mov     ah, [gs:bx + 2048]
        stosw
        add     si, 4
        loop    .p
.done:
        ret

; SI = channel: its samples of the chunk added in, in runs up to the end
; of the sample or its loop.  In a run: GS:SI the sample, BX its byte and
; the volume, EDX the position's fraction (high word), ECX the step
; (fraction in the high word, whole bytes in CX: DX counts up by CX on
; every sample and never carries in a run), BP + DI the sum, DI counting
; up to 0.
mix_chan:
        cmp     word [si + m_seg], 0
        je      .ret
        mov     ax, [si + c_outper]
        test    ax, ax
        jz      .ret
        cmp     ax, PERMIN
        jae     .per
        mov     ax, PERMIN
.per:
        cmp     ax, [si + m_lastper]
        je      .vol
        mov     [si + m_lastper], ax
        movzx   ecx, ax
        mov     eax, MUS_STEPK
        xor     edx, edx
        div     ecx
        mov     [si + m_step], eax
.vol:
        mov     al, [si + c_outvol]
        mul     byte [endvol]
        shr     ax, 6
        mov     [mixvol], al
        mov     bp, accbuf
        mov     cx, [ck]
.run:
        mov     eax, [si + m_pos]
        mov     ebx, [si + m_end]
        cmp     eax, ebx
        jb      .in
        cmp     byte [si + m_queued], 0
        jne     .swap
        mov     edx, [si + m_rep]
        test    edx, edx
        jz      .off
.wrap:
        sub     eax, edx
.inloop:
        cmp     eax, ebx
        jae     .wrap
        mov     [si + m_pos], eax
.in:
        ; samples before the end: ceil(((end - pos) * 65536 - frac) / step)
        sub     ebx, eax
        mov     edx, ebx
        shr     edx, 16
        shl     ebx, 16
        movzx   eax, word [si + m_frac]
        sub     ebx, eax
        sbb     edx, 0
        mov     eax, [si + m_step]
        dec     eax
        add     eax, ebx
        adc     edx, 0
        mov     ebx, [si + m_step]
        div     ebx
        movzx   edx, cx
        cmp     eax, edx
        jbe     .k
        mov     eax, edx
.k:
        push    cx
        push    si
        push    ax
        mov     edx, [si + m_pos]
        mov     di, dx
        and     di, 15
        push    di
        shr     edx, 4
        add     dx, [si + m_seg]
        mov     gs, dx
        movzx   edx, word [si + m_frac]
        shl     edx, 16
        mov     ecx, [si + m_step]
        rol     ecx, 16
        mov     si, di
        add     bp, ax
        add     bp, ax                  ; the run's end
        mov     di, ax
        add     di, 3
        and     di, ~3
        add     di, di
        neg     di
        and     ax, 3
        mov     bx, ax
        add     bx, bx
        mov     ax, [mx_entry + bx]
        xor     ebx, ebx
        mov     bh, [mixvol]
        jmp     ax
.a:
        mov     bl, [gs:si]
        add     edx, ecx
        adc     si, cx
        mov     ax, [fs:ebx * 2]
        add     [bp + di], ax
.b:
        mov     bl, [gs:si]
        add     edx, ecx
        adc     si, cx
        mov     ax, [fs:ebx * 2]
        add     [bp + di + 2], ax
.c:
        mov     bl, [gs:si]
        add     edx, ecx
        adc     si, cx
        mov     ax, [fs:ebx * 2]
        add     [bp + di + 4], ax
.d:
        mov     bl, [gs:si]
        add     edx, ecx
        adc     si, cx
        mov     ax, [fs:ebx * 2]
        add     [bp + di + 6], ax
        add     di, 8
        jnz     .a
        mov     ax, si
        pop     di                      ; the offset it started at
        sub     ax, di
        movzx   eax, ax
        pop     di                      ; its samples
        pop     si
        add     [si + m_pos], eax
        shr     edx, 16
        mov     [si + m_frac], dx
        pop     cx
        sub     cx, di
        jnz     .run
.ret:
        ret
.off:
        mov     word [si + m_seg], 0
        ret
.swap:                                  ; the queued sample's loop from its start on
        mov     byte [si + m_queued], 0
        sub     eax, ebx                ; past the end
        mov     ebx, [si + m_qend]
        mov     edx, [si + m_qrep]
        mov     [si + m_end], ebx
        mov     [si + m_rep], edx
        mov     di, [si + m_qseg]
        mov     [si + m_seg], di
        test    di, di
        jz      .off
        test    edx, edx
        jz      .off
        add     eax, ebx
        sub     eax, edx
        jmp     .inloop

mx_entry        dw      mix_chan.a, mix_chan.d, mix_chan.c, mix_chan.b
