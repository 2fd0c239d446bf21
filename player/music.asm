; ---------------------------------------------------------------------------
; music: the module named by the settings on a Sound Blaster
;
; music_start (end of start-up), music_frame (once a frame), music_stop
; (every way out, before text mode).  The DSP plays an auto-initialised
; (DSP 2.00 and later) or block by block restarted 8-bit DMA ring of
; RING bytes; music_frame keeps LEAD samples mixed ahead of the DMA
; position, so the mixing is done in the frame loop and the interrupt
; handler only acknowledges.

MUSREC          equ 42                  ; QZMUSIC.BIN's bytes
MUS_TC          equ 166                 ; DSP time constant: 1000000 / 90 Hz
PERMIN          equ 27                  ; the lowest period of the tables (B-5, finetune 7)
PERMAX          equ 1814                ; the highest (C-0, finetune -8)
MUS_RATE5       equ (5000000 + (256 - MUS_TC) / 2) / (256 - MUS_TC)  ; 5 * rate
MUS_STEPK       equ (3546895 * 65536 * (256 - MUS_TC) + 500000) / 1000000  ; PAL clock * 65536 / rate
RING            equ 2048                ; DMA ring, a power of two
BLOCK           equ RING / 2            ; bytes between interrupts
LEAD            equ 768                 ; samples kept mixed ahead of the DMA
CATCHUP         equ 200                 ; samples mixed in a frame at most

section bss
mus_on          resb    1               ; the card plays
mus_ready       resb    1               ; the first samples mixed, the card not started
sb_auto         resb    1               ; auto-initialised DMA
sb_irqn         resb    1
sb_dma          resb    1
sb_major        resb    1
irq_vec         resb    1
pic_bit         resb    1
old_maskbit     resb    1
        alignb  2
sb_base         resw    1
pic_port        resw    1               ; 20h or A0h (mask port + 1)
old_vec         resd    1
ringseg         resw    1
wpos            resw    1
mixt0           resw    1
musreport       resb    1               ; /M: QZMUSIC.BIN once the music is loaded
musrec          resb    MUSREC
section text

; the card, the module, the tables, the first samples, the interrupt
; hooked; the card starts playing them with the first frame
music_start:
        call    sb_find
        jc      .ret
        call    mod_load
        jc      .ret
        call    mix_init
        mov     cx, LEAD
        call    mix_n
        call    sb_hook
        mov     byte [mus_ready], 1
.ret:
        cmp     byte [musreport], 0
        jne     mus_report
        ret

; QZMUSIC.BIN (MUSREC bytes): "QZMU", the module's samples (31 or 15; 0
; when none plays), its channels, the paragraphs of the music's memory
; block, for each sample 1 to 31: 0 no data, 1 in memory, 2 left out; 1
; when the tables and patterns did not fit (no music), and the paragraphs
; they need
mus_report:
        push    ds
        pop     es
        mov     di, musrec
        mov     dword [di], 'QZMU'
        mov     al, [nsamples]
        cmp     byte [mus_ready], 0
        jne     .played
        xor     al, al
.played:
        mov     [di + 4], al
        mov     al, [nchan]
        mov     [di + 5], al
        mov     ax, [musparas]
        mov     [di + 6], ax
        add     di, 8
        mov     bx, S_SIZE
        mov     cx, 31
.s:
        xor     al, al
        cmp     dword [smp + bx + S_FLEN], 2
        jb      .st
        inc     al
        cmp     word [smp + bx + S_SEG], 0
        jne     .st
        inc     al
.st:
        stosb
        add     bx, S_SIZE
        loop    .s
        mov     al, [mus_nomem]
        stosb
        mov     ax, [mus_need]
        stosw
        mov     dx, s_musrec
        xor     cx, cx
        mov     ah, 3Ch
        int     21h
        jc      err_dump
        mov     bx, ax
        mov     dx, musrec
        mov     cx, MUSREC
        mov     ah, 40h
        int     21h
        jc      err_dump
        mov     ah, 3Eh
        int     21h
        ret

; once a frame: mix up to LEAD samples ahead of the DMA position (at most
; CATCHUP, so that the frame after a stall does not take the whole delay)
music_frame:
        cmp     byte [mus_on], 0
        je      .ret
        pushad
        push    es
        push    fs
        push    gs
        cmp     byte [mus_ready], 0
        je      .mixing
        mov     byte [mus_ready], 0
        call    sb_play
        jmp     .t1
.mixing:
        cmp     byte [timeron], 0
        je      .t0
        call    readpit
        mov     [mixt0], ax
.t0:
        call    dma_pos
        mov     bx, [wpos]
        sub     bx, ax
        and     bx, RING - 1            ; queued
        mov     cx, LEAD
        sub     cx, bx
        jae     .mix
        add     ax, 32                  ; overtaken: start again just ahead
        and     ax, RING - 1
        mov     [wpos], ax
        mov     cx, LEAD - 32
.mix:
        cmp     cx, CATCHUP
        jbe     .n
        mov     cx, CATCHUP
.n:
        call    mix_n
        cmp     byte [timeron], 0
        je      .t1
        call    readpit
        mov     bx, [mixt0]
        sub     bx, ax
        cmp     bx, [mixwork]
        jbe     .t1
        mov     [mixwork], bx
.t1:
        pop     gs
        pop     fs
        pop     es
        popad
.ret:
        ret

; the card silent and given back: DSP, DMA channel, speaker, IRQ vector
; and PIC mask as they were (registers kept)
music_stop:
        cmp     byte [cs:mus_on], 0
        je      .ret
        pusha
        push    ds
        push    cs
        pop     ds
        cli                             ; the interrupt writes to the DSP too
        mov     byte [mus_on], 0
        mov     byte [mus_ready], 0
        mov     al, 0D0h                ; halt DMA
        call    dsp_write
        call    dsp_reset               ; ends auto-initialised DMA too
        mov     al, [sb_dma]
        or      al, 4
        out     0Ah, al                 ; DMA channel masked
        mov     al, 0D3h                ; speaker off
        call    dsp_write
        mov     dx, [sb_base]
        add     dx, 0Eh
        in      al, dx                  ; a request still pending
        mov     dx, [pic_port]
        inc     dx
        in      al, dx
        mov     ah, [pic_bit]
        not     ah
        and     al, ah
        or      al, [old_maskbit]
        out     dx, al
        push    ds
        mov     al, [irq_vec]
        lds     dx, [old_vec]
        mov     ah, 25h
        int     21h
        pop     ds
        sti
        pop     ds
        popa
.ret:
        ret

; ---------------------------------------------------------------------------
; the card: BLASTER=A<port> I<irq> D<dma> ..., a DSP that answers its
; reset, its version.  CF set when there is none to play on.

sb_find:
        mov     es, [psp]
        mov     es, [es:2Ch]
        xor     di, di
.var:
        cmp     byte [es:di], 0
        je      .no
        mov     bx, di
        mov     si, s_blaster
        mov     cx, 8
        repe    cmpsb
        je      .found
        mov     di, bx
        xor     al, al
        mov     cx, 8000h
        repne   scasb
        test    cx, cx
        jnz     .var
        stc
        ret
.found:
        mov     byte [sb_irqn], 0FFh
        mov     byte [sb_dma], 0FFh
.tok:
        mov     al, [es:di]
        inc     di
        test    al, al
        jz      .parsed
        and     al, 0DFh
        mov     bx, 16
        cmp     al, 'A'
        je      .a
        mov     bl, 10
        cmp     al, 'I'
        je      .i
        cmp     al, 'D'
        jne     .tok
        call    number
        mov     [sb_dma], al
        jmp     .tok
.a:
        call    number
        mov     [sb_base], ax
        jmp     .tok
.i:
        call    number
        mov     [sb_irqn], al
        jmp     .tok
.parsed:
        cmp     word [sb_base], 0
        je      .no
        cmp     byte [sb_dma], 3
        ja      .no
        mov     al, [sb_irqn]
        cmp     al, 2
        jb      .no
        jne     .not2
        mov     al, 9                   ; IRQ 2 of the bus is line 9 of an AT
.not2:
        cmp     al, 15
        ja      .no
        mov     [sb_irqn], al
        mov     cl, al
        and     cl, 7
        mov     ah, 1
        shl     ah, cl
        mov     [pic_bit], ah
        mov     word [pic_port], 20h
        add     al, 8
        cmp     al, 16
        jb      .vec
        mov     byte [pic_port], 0A0h
        add     al, 70h - 16
.vec:
        mov     [irq_vec], al
        call    dsp_reset
        jc      .no
        mov     al, 0E1h                ; version
        call    dsp_write
        call    dsp_read
        jc      .no
        mov     [sb_major], al
        cmp     al, 2
        setae   [sb_auto]
        call    dsp_read
        jc      .no
        ret
.no:
        stc
        ret

; ES:DI = digits in base BX -> AX (the digits consumed)
number:
        xor     ax, ax
.d:
        movzx   cx, byte [es:di]
        sub     cl, '0'
        cmp     cl, 9
        jbe     .v
        and     cl, 0DFh                ; 'a'..'f' as 'A'..'F'
        sub     cl, 'A' - '0' - 10
        cmp     cl, 10
        jb      .end
.v:
        cmp     cx, bx
        jae     .end
        mul     bx
        add     ax, cx
        inc     di
        jmp     .d
.end:
        cmp     bl, 16                  ; a decimal one above 255 is no line or channel
        je      .r
        test    ah, ah
        jz      .r
        mov     al, 0FFh
.r:
        ret

; CF set when no DSP answers its reset
dsp_reset:
        mov     dx, [cs:sb_base]
        add     dx, 6
        mov     al, 1
        out     dx, al
        mov     cx, 16                  ; a few microseconds
.hold:
        in      al, dx
        loop    .hold
        xor     al, al
        out     dx, al
        add     dx, 8                   ; data available: base + 0Eh
        mov     cx, 2000
.wait:
        in      al, dx
        test    al, 80h
        jz      .next
        sub     dx, 4
        in      al, dx                  ; base + 0Ah
        add     dx, 4
        cmp     al, 0AAh
        je      .ok
.next:
        loop    .wait
        stc
        ret
.ok:
        clc
        ret

; AL -> the DSP (given up after a while)
dsp_write:
        push    cx
        mov     ah, al
        mov     dx, [cs:sb_base]
        add     dx, 0Ch
        mov     cx, 8000h
.w:
        in      al, dx
        test    al, 80h
        loopnz  .w
        mov     al, ah
        out     dx, al
        pop     cx
        ret

; the DSP -> AL; CF set when it sends nothing
dsp_read:
        mov     dx, [sb_base]
        add     dx, 0Eh
        mov     cx, 8000h
.w:
        in      al, dx
        test    al, 80h
        jnz     .r
        loop    .w
        stc
        ret
.r:
        sub     dx, 4
        in      al, dx
        clc
        ret

; AL = command 48h (block size) or 14h (single-cycle block): the command
; and the block length
dsp_block:
        call    dsp_write
        mov     al, (BLOCK - 1) & 0FFh
        call    dsp_write
        mov     al, (BLOCK - 1) >> 8
        jmp     dsp_write

; the card's interrupt hooked and let through the PIC
sb_hook:
        mov     al, [irq_vec]
        mov     ah, 35h
        int     21h
        mov     [old_vec], bx
        mov     [old_vec + 2], es
        mov     dx, sb_isr
        mov     al, [irq_vec]
        mov     ah, 25h
        int     21h
        mov     byte [mus_on], 1
        cli
        mov     dx, [pic_port]
        inc     dx
        in      al, dx
        mov     ah, [pic_bit]
        and     ah, al
        mov     [old_maskbit], ah
        mov     ah, [pic_bit]
        not     ah
        and     al, ah
        out     dx, al
        sti
        ret

; the DMA ring programmed, the DSP started (an SB Pro's mixer set to mono)
sb_play:
        cmp     byte [sb_major], 3
        jne     .dma
        mov     dx, [sb_base]
        add     dx, 4
        mov     al, 0Eh
        out     dx, al
        inc     dx
        in      al, dx
        and     al, 0FDh
        out     dx, al
.dma:
        movzx   bx, byte [sb_dma]
        mov     al, bl
        or      al, 4
        out     0Ah, al
        out     0Ch, al                 ; flip-flop
        mov     al, 58h                 ; single, auto-initialised, memory to card
        or      al, bl
        out     0Bh, al
        movzx   eax, word [ringseg]
        shl     eax, 4
        mov     dx, bx
        add     dx, dx                  ; address port
        out     dx, al
        mov     al, ah
        out     dx, al
        shr     eax, 16
        mov     dl, [dma_pages + bx]
        out     dx, al
        mov     dx, bx
        add     dx, dx
        inc     dx                      ; count port
        mov     al, (RING - 1) & 0FFh
        out     dx, al
        mov     al, (RING - 1) >> 8
        out     dx, al
        mov     al, bl
        out     0Ah, al
        ; DSP: speaker on, rate, transfer
        mov     al, 0D1h
        call    dsp_write
        mov     al, 40h
        call    dsp_write
        mov     al, MUS_TC
        call    dsp_write
        mov     al, 14h
        cmp     byte [sb_auto], 0
        je      dsp_block
        mov     al, 48h
        call    dsp_block
        mov     al, 1Ch
        jmp     dsp_write

; the DMA position in the ring -> AX (the count read until two readings
; agree, so that a carry between its bytes is not taken for a position)
dma_pos:
        movzx   dx, byte [sb_dma]
        add     dx, dx
        inc     dx
.r:
        out     0Ch, al
        in      al, dx
        mov     ah, al
        in      al, dx
        xchg    al, ah
        mov     bx, ax
        out     0Ch, al
        in      al, dx
        mov     ah, al
        in      al, dx
        xchg    al, ah
        sub     bx, ax
        cmp     bx, 16
        ja      .r
        not     ax                      ; RING - 1 - count, in the ring
        and     ax, RING - 1
        ret

; the card's interrupt: acknowledged at the DSP and the PIC; a spurious
; one (not in service) is not
sb_isr:
        push    ax
        push    dx
        mov     dx, [cs:pic_port]
        mov     al, 0Bh                 ; read the in-service register
        out     dx, al
        in      al, dx
        mov     ah, al
        mov     al, 0Ah                 ; and back to the request register
        out     dx, al
        test    ah, [cs:pic_bit]
        jz      .spurious
        mov     dx, [cs:sb_base]
        add     dx, 0Eh
        in      al, dx
        cmp     byte [cs:sb_auto], 0
        jne     .eoi
        mov     al, 14h                 ; single-cycle: the next block
        call    dsp_block
.eoi:
        mov     al, 20h
        cmp     byte [cs:sb_irqn], 8
        jb      .m
        out     0A0h, al
.m:
        out     20h, al
.out:
        pop     dx
        pop     ax
        iret
.spurious:                              ; on the slave the master still saw it
        cmp     byte [cs:sb_irqn], 8
        jb      .out
        mov     al, 20h
        jmp     .m
