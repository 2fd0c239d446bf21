; ---------------------------------------------------------------------------
; colour registers

; dacbuf = work palette at the fade levels: font colours at the text
; level, the others at the picture level, through one 64-entry scale row
; for each
build_dac:
        push    ds
        pop     es
        mov     si, work
        mov     di, dacbuf
        mov     al, [plev]
        and     al, [tlev]
        cmp     al, 64
        jne     .fade
        mov     cx, 384
        rep     movsw
        ret
.fade:
        mov     di, prow
        mov     dl, [plev]
        mov     dh, [pwhite]
        call    scale_row
        mov     di, trow
        mov     dl, [tlev]
        mov     dh, [twhite]
        call    scale_row
        mov     di, dacbuf
        xor     bp, bp
.c:
        mov     bx, prow
        cmp     byte [fontused + bp], 0
        je      .p
        mov     bx, trow
.p:
        lodsb
        xlatb
        stosb
        lodsb
        xlatb
        stosb
        lodsb
        xlatb
        stosb
        inc     bp
        cmp     bp, 256
        jb      .c
        ret

; ES:DI = 64 values v scaled to level DL (0..64): toward black, or toward
; white when DH is not 0
scale_row:
        xor     bx, bx
.v:
        mov     al, bl
        test    dh, dh
        jz      .mul
        neg     al
        add     al, 63
.mul:
        mul     dl
        shr     ax, 6
        test    dh, dh
        jz      .st
        neg     al
        add     al, 63
.st:
        stosb
        inc     bx
        cmp     bx, 64
        jb      .v
        ret

write_dac:
        mov     dx, 3C8h
        xor     al, al
        out     dx, al
        inc     dx
        mov     si, dacbuf
        mov     cx, 768
        rep     outsb
        ret

waitvr:
        mov     dx, 3DAh
.a:
        in      al, dx
        test    al, 8
        jnz     .a
.b:
        in      al, dx
        test    al, 8
        jz      .b
        ret

