; ---------------------------------------------------------------------------
; music: the module file, checked against its own size before anything of
; it is used (docs/player.md, Music, for the rules)
;
; One memory block takes what is left: the DMA ring, the mixer's tables,
; the patterns, then the samples that fit, in their order.

MS_VOL          equ RING * 2 / 16       ; paragraphs: the ring (twice, for a page)
MS_CLIP         equ MS_VOL + 65 * 512 / 16
MS_PAT          equ MS_CLIP + 4096 / 16
MOD_HEAD        equ 1084
MINLOOP         equ 512

MOD15_HEAD      equ 600                 ; the 15-sample form: no signature

; sample table entries (1 to 31; entry 0 stays empty)
S_SEG           equ 0                   ; data segment, 0 = none
S_LEN           equ 2                   ; where playing stops: the loop's end or the length
S_REP           equ 6                   ; loop length, 0 = no loop
S_VOL           equ 10
S_FINE          equ 11
S_FLEN          equ 12                  ; bytes kept (read)
S_SKIP          equ 16                  ; bytes of the file before them
S_TAIL          equ 20                  ; and behind them
S_SIZE          equ 32

section bss
musseg          resw    1
musparas        resw    1
patseg          resw    1
pparas          resw    1               ; paragraphs of a pattern
rowbytes        resw    1
npat            resw    1
mod_h           resw    1
mod_cur         resw    1
mod_size        resd    1
nchan           resb    1
songlen         resb    1
restart         resb    1
nsamples        resb    1               ; 31 or 15
widenotes       resb    1               ; a note outside C-1 to B-3
mus_nomem       resb    1               ; the tables and patterns did not fit
        alignb  2
mus_need        resw    1               ; the paragraphs they need
        alignb  2
mod_cia         resw    1               ; the 15-sample form's tick in CIA counts, 0 = by BPM
headsize        resw    1
orders          resb    128
mod_name        resb    14
        alignb  4
smp             resb    32 * S_SIZE
section text

; CF set when there is no module to play (nothing kept)
mod_load:
        mov     si, misc + M_MOD
        mov     di, mod_name
        mov     cx, 8
.name:
        lodsb
        test    al, al
        jz      .named
        cmp     al, '\'
        je      .no
        cmp     al, '/'
        je      .no
        cmp     al, ':'
        je      .no
        mov     [di], al
        inc     di
        loop    .name
.named:
        cmp     di, mod_name
        je      .no
        mov     dword [di], '.MOD'
        mov     byte [di + 4], 0
        mov     dx, mod_name
        mov     ax, 3D00h
        int     21h
        jc      .no
        mov     [mod_h], ax
        mov     bx, ax
        mov     ax, 4202h               ; its size
        xor     cx, cx
        xor     dx, dx
        int     21h
        jc      .close
        mov     [mod_size], ax
        mov     [mod_size + 2], dx
        mov     ax, 4200h
        xor     dx, dx
        int     21h
        jc      .close
        cmp     dword [mod_size], MOD_HEAD
        jb      .close
        ; the largest block left
        mov     bx, 0FFFFh
        mov     ah, 48h
        int     21h
        mov     [musparas], bx
        mov     ax, MS_PAT + 64
        cmp     bx, ax
        jb      .nomem
        mov     ah, 48h
        int     21h
        jc      .close
        mov     [musseg], ax
        mov     [musparas], bx
        add     ax, MS_VOL              ; the header where the tables will be
        mov     es, ax
        mov     esi, MOD_HEAD
        call    mread
        jc      .free
        mov     eax, [es:1080]
        mov     cl, 4
        cmp     eax, 'M.K.'
        je      .sig
        cmp     eax, 'M!K!'
        je      .sig
        cmp     eax, 'FLT4'
        je      .sig
        cmp     eax, '4CHN'
        je      .sig
        mov     cl, 6
        cmp     eax, '6CHN'
        je      .sig
        mov     cl, 8
        cmp     eax, '8CHN'
        je      .sig
        call    form15
        jc      .free
        mov     si, 470 - 950           ; song length, restart, orders 480 bytes earlier
        mov     ch, 63                  ; the highest order
        jmp     .song
.sig:
        mov     byte [nsamples], 31
        mov     word [headsize], MOD_HEAD
        mov     word [mod_cia], 0
        xor     si, si
        mov     ch, 127
.song:
        mov     [nchan], cl
        mov     al, [es:si + 950]
        dec     al
        cmp     al, 127
        ja      .free                   ; song length 1 to 128
        inc     al
        mov     [songlen], al
        mov     ah, [es:si + 951]
        cmp     ah, al
        jb      .rs
        xor     ah, ah
.rs:
        cmp     byte [nsamples], 15     ; there the byte is the tempo
        jne     .rs31
        xor     ah, ah
.rs31:
        mov     [restart], ah
        ; all 128 orders up to CH; the patterns are 0 to the highest
        xor     bx, bx
        xor     dx, dx
.ord:
        mov     al, [es:si + bx + 952]
        cmp     al, ch
        ja      .free
        mov     [orders + bx], al
        cmp     al, dl
        jb      .o
        mov     dl, al
.o:
        inc     bx
        cmp     bx, 128
        jb      .ord
        inc     dx
        mov     [npat], dx
        movzx   ax, cl
        shl     ax, 2
        mov     [rowbytes], ax
        shl     ax, 2
        mov     [pparas], ax
        mul     dx                      ; paragraphs of all patterns
        mov     [mod_cur], ax
        movzx   edi, ax
        shl     edi, 4
        movzx   eax, word [headsize]
        add     edi, eax                ; header and patterns
        ; the samples: lengths, loops, volumes, finetunes
        mov     si, 20
        mov     bx, S_SIZE
.smp:
        movzx   eax, word [es:si + 22]
        xchg    al, ah
        add     eax, eax
        mov     [smp + bx + S_FLEN], eax
        mov     dword [smp + bx + S_SKIP], 0
        mov     dword [smp + bx + S_TAIL], 0
        add     edi, eax
        mov     cl, [es:si + 24]
        and     cl, 0Fh
        mov     [smp + bx + S_FINE], cl
        mov     cl, [es:si + 25]
        cmp     cl, 64
        jbe     .vol
        mov     cl, 64
.vol:
        mov     [smp + bx + S_VOL], cl
        movzx   ecx, word [es:si + 26]
        xchg    cl, ch
        cmp     byte [nsamples], 15
        je      .bytes                  ; there in bytes
        add     ecx, ecx                ; loop start
.bytes:
        movzx   edx, word [es:si + 28]
        xchg    dl, dh
        add     edx, edx                ; loop length
        cmp     edx, 2
        jbe     .noloop
        cmp     ecx, eax
        jae     .noloop
        add     edx, ecx
        cmp     edx, eax
        jbe     .end
        mov     edx, eax
.end:
        cmp     byte [nsamples], 15
        jne     .stops
        ; the 15-sample form plays the loop alone: the bytes before it and
        ; behind it are passed over
        sub     eax, edx
        mov     [smp + bx + S_TAIL], eax
        mov     [smp + bx + S_SKIP], ecx
        sub     edx, ecx
        mov     [smp + bx + S_FLEN], edx
        mov     eax, edx
        jmp     .loop
.stops:
        mov     eax, edx                ; playing stops at the loop's end
        sub     edx, ecx
        jmp     .loop
.noloop:
        xor     edx, edx
.loop:
        mov     [smp + bx + S_LEN], eax
        mov     [smp + bx + S_REP], edx
        add     si, 30
        add     bx, S_SIZE
        movzx   ax, byte [nsamples]
        inc     ax
        imul    ax, ax, S_SIZE
        cmp     bx, ax
        jb      .smp
        cmp     edi, [mod_size]
        ja      .free                   ; patterns or samples past the end
        ; the patterns
        mov     ax, [mod_cur]
        add     ax, MS_PAT
        cmp     ax, [musparas]
        ja      .nomem
        xchg    ax, [mod_cur]
        movzx   esi, ax
        shl     esi, 4
        mov     ax, [musseg]
        add     ax, MS_PAT
        mov     [patseg], ax
        mov     es, ax
        mov     dx, [headsize]          ; the patterns follow the header
        xor     cx, cx
        mov     bx, [mod_h]
        mov     ax, 4200h
        int     21h
        jc      .free
        call    mread
        jc      .free
        ; the samples that fit; the others are passed over
        mov     bx, S_SIZE
.data:
        mov     esi, [smp + bx + S_SKIP]
        call    mskip
        jc      .free
        mov     esi, [smp + bx + S_FLEN]
        lea     eax, [esi + 15]
        shr     eax, 4
        add     ax, [mod_cur]
        cmp     ax, [musparas]
        ja      .skip
        cmp     esi, 2
        jb      .skip
        mov     dx, [mod_cur]
        mov     [mod_cur], ax
        add     dx, [musseg]
        mov     [smp + bx + S_SEG], dx
        mov     es, dx
        push    bx
        call    mread
        pop     bx
        jc      .free
        call    longloop
        jmp     .nexts
.skip:
        call    mskip
        jc      .free
.nexts:
        mov     esi, [smp + bx + S_TAIL]
        call    mskip
        jc      .free
        add     bx, S_SIZE
        cmp     bx, 32 * S_SIZE
        jb      .data
        ; the block kept as far as it is used
        mov     es, [musseg]
        mov     bx, [mod_cur]
        mov     ah, 4Ah
        int     21h
        call    mod_close
        jmp     cells
.nomem:                                 ; AX = paragraphs the tables and patterns need
        mov     [mus_need], ax
        mov     byte [mus_nomem], 1
        cmp     word [musseg], 0
        je      .close
.free:
        mov     es, [musseg]
        mov     ah, 49h
        int     21h
.close:
        call    mod_close
.no:
        mov     byte [nsamples], 0
        stc
        ret

; BX = a sample just read: a loop shorter than MINLOOP bytes is repeated
; behind itself up to that length, where memory allows, so that the mixer
; seldom has to turn back
longloop:
        mov     ecx, [smp + bx + S_REP]
        test    ecx, ecx
        jz      .r
        cmp     ecx, MINLOOP
        jae     .r
        mov     eax, MINLOOP - 1
        add     eax, ecx
        xor     edx, edx
        div     ecx
        dec     eax
        mul     ecx                     ; EAX = bytes added
        mov     edi, [smp + bx + S_LEN]
        lea     edx, [edi + eax + 15]
        shr     edx, 4
        add     dx, [smp + bx + S_SEG]
        sub     dx, [musseg]            ; the paragraph behind the longer sample
        cmp     dx, [musparas]
        ja      .r
        cmp     dx, [mod_cur]
        jb      .fits
        mov     [mod_cur], dx
.fits:
        add     [smp + bx + S_LEN], eax
        add     [smp + bx + S_REP], eax
        mov     ebp, eax
        mov     esi, edi
        sub     esi, ecx                ; the loop's start
        mov     ax, [smp + bx + S_SEG]
        push    ds
        mov     edx, esi
        shr     edx, 4
        add     dx, ax
        and     si, 15
        mov     ecx, edi                ; its end
        shr     ecx, 4
        add     cx, ax
        mov     es, cx
        and     di, 15
        mov     ds, dx
        mov     cx, bp
        rep     movsb                   ; forward: the loop over and over
        pop     ds
.r:
        ret

; ESI bytes of the module passed over (BX kept); CF set when the seek fails
mskip:
        test    esi, esi
        jz      .r
        push    bx
        mov     dx, si
        shr     esi, 16
        mov     cx, si
        mov     ax, 4201h
        mov     bx, [mod_h]
        int     21h
        pop     bx
.r:
        ret

; ES:0 = a header without a known signature: the 15-sample form when its
; samples' volumes are at most 64 and their finetunes 0, and its tempo
; byte is below 240 (CF set when not).  CL = 4 channels.
form15:
        mov     si, 20
.s:
        cmp     byte [es:si + 24], 0
        jne     .no
        cmp     byte [es:si + 25], 64
        ja      .no
        add     si, 30
        cmp     si, 20 + 15 * 30
        jb      .s
        movzx   ax, byte [es:471]
        cmp     al, 240
        jae     .no
        ; 0 and 120 mean the default tempo; the others a CIA timer count
        ; of (240 - t) * 122
        test    al, al
        jz      .def
        cmp     al, 120
        je      .def
        neg     ax
        add     ax, 240
        imul    ax, ax, 122
        jmp     .t
.def:
        xor     ax, ax
.t:
        mov     [mod_cia], ax
        mov     byte [nsamples], 15
        mov     word [headsize], MOD15_HEAD
        mov     cl, 4
        clc
        ret
.no:
        stc
        ret

mod_close:
        mov     bx, [mod_h]
        mov     ah, 3Eh
        int     21h
        ret

; ESI bytes of the module -> ES:0 on, in pieces of 32 KB; CF set when the
; read fails or comes back short
mread:
        mov     bp, es
.piece:
        test    esi, esi
        jz      .ok
        mov     ecx, 8000h
        cmp     esi, ecx
        jae     .rd
        mov     cx, si
.rd:
        push    ds
        mov     bx, [mod_h]
        mov     ds, bp
        xor     dx, dx
        mov     ah, 3Fh
        int     21h
        pop     ds
        jc      .ret
        cmp     ax, cx
        jne     .short
        sub     esi, ecx
        add     bp, 800h
        jmp     .piece
.short:
        stc
        ret
.ok:
        clc
.ret:
        ret

; every pattern cell from the file's form to note (1 to NOTES, 0 for none),
; sample, command, parameter; a period goes to the first note of the
; table at or above its pitch (B-3 below the table)
cells:
        mov     ax, [musseg]
        add     ax, MS_CLIP             ; period -> note, in the clip table's place
        mov     es, ax
        mov     fs, ax
        xor     di, di
        mov     al, NOTES - 1
.map:
        movzx   bx, al
        add     bx, bx
        mov     cx, 4096
        test    al, al
        jz      .top
        mov     cx, [p0 + bx - 2]
.top:
        sub     cx, di
        rep     stosb
        dec     al
        jns     .map
        mov     es, [patseg]
        mov     bp, [npat]
.pat:
        xor     di, di
        mov     cx, [rowbytes]
        shl     cx, 4                   ; 64 rows of 4-byte cells
.cell:
        mov     ax, [es:di]
        mov     dl, [es:di + 2]
        movzx   bx, al
        and     bl, 0Fh
        mov     bh, bl
        mov     bl, ah                  ; period
        and     al, 0F0h
        mov     dh, dl
        shr     dh, 4
        or      al, dh                  ; sample
        xor     ah, ah
        test    bx, bx
        jz      .nonote
        cmp     bx, 113
        jb      .wide
        cmp     bx, 856
        jbe     .in
.wide:
        mov     byte [widenotes], 1     ; a note outside ProTracker's octaves
.in:
        mov     ah, [fs:bx]
        inc     ah
.nonote:
        xchg    al, ah
        mov     [es:di], ax
        and     dl, 0Fh
        mov     [es:di + 2], dl
        add     di, 4
        loop    .cell
        mov     ax, es
        add     ax, [pparas]
        mov     es, ax
        dec     bp
        jnz     .pat
        clc
        ret

s_musrec        db      'QZMUSIC.BIN', 0
s_blaster       db      'BLASTER='
dma_pages       db      87h, 83h, 81h, 82h
; periods of finetune 0, C-0 to B-5 (ProTracker's own are C-1 to B-3)
p0              dw      1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907
                dw      856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453
                dw      428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226
                dw      214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113
                dw      107, 101, 95, 90, 85, 80, 75, 71, 67, 63, 60, 56
                dw      53, 50, 47, 45, 42, 40, 37, 35, 33, 31, 30, 28
NOTES           equ     ($ - p0) / 2
; 2 ^ (-f / 96) * 32768 for the finetunes 0 to 7, -8 to -1
ftmul           dw      32768, 32532, 32298, 32066, 31835, 31606, 31379, 31153
                dw      34716, 34467, 34219, 33973, 33728, 33486, 33245, 33005
vib_sine        db      0, 24, 49, 74, 97, 120, 141, 161, 180, 197, 212, 224
                db      235, 244, 250, 253, 255, 253, 250, 244, 235, 224, 212, 197
                db      180, 161, 141, 120, 97, 74, 49, 24
