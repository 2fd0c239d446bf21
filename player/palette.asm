; ---------------------------------------------------------------------------
; colour registers

; dacbuf = work palette at the fade levels: font colours at the text
; level, the others at the picture level, through one 64-entry scale row
; for each
build_dac:
        call    build_levels
        cmp     byte [fxforce], 0
        je      .ret
        ; the backdrop colour of a frame-buffer fade, at the picture level
        mov     al, [fillwhite]
        neg     al
        and     al, 63
        mov     dl, [plev]
        mov     dh, [pwhite]
        call    scale_value
        movzx   di, byte [fill]
        imul    di, di, 3
        mov     [dacbuf + di], al
        mov     [dacbuf + di + 1], al
        mov     [dacbuf + di + 2], al
.ret:
        ret

build_levels:
        push    ds
        pop     es
        mov     si, work
        mov     di, dacbuf
        cmp     byte [plev], 64
        jne     .pfade
        mov     cx, 192
        rep     movsd
        cmp     byte [tlev], 64
        je      .ret
        jmp     .font
.pfade:
        mov     di, prow
        mov     dl, [plev]
        mov     dh, [pwhite]
        call    scale_row
        ; every colour at the picture level (the font colours follow)
        mov     di, dacbuf
        mov     bx, prow
        mov     cx, 256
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
        loop    .p
.font:
        ; the font colours at the text level
        mov     di, trow
        mov     dl, [tlev]
        mov     dh, [twhite]
        call    scale_row
        mov     bx, trow
        movzx   cx, byte [nfontcol]
        jcxz    .ret
        mov     bp, fontcols
.f:
        movzx   si, byte [bp]
        imul    si, si, 3
        lea     di, [dacbuf + si]
        add     si, work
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
        loop    .f
.ret:
        ret

; ES:DI = 64 values v scaled to level DL (0..64): toward black, or toward
; white when DH is not 0.  The row before DI keeps the level it was made
; for; the same level again leaves it as it is.
scale_row:
        cmp     dx, [di - 2]
        je      .ret
        mov     [di - 2], dx
        xor     bx, bx
.v:
        mov     al, bl
        call    scale_value
        stosb
        inc     bx
        cmp     bx, 64
        jb      .v
.ret:
        ret

; AL = a value 0..63 at level DL, toward black (DH = 0) or white
scale_value:
        cmp     dl, 64
        jae     .ret
        test    dh, dh
        jz      .mul
        neg     al
        add     al, 63
.mul:
        mul     dl
        shr     ax, 6
        test    dh, dh
        jz      .ret
        neg     al
        add     al, 63
.ret:
        ret

; every colour register black
dac_black:
        mov     dx, 3C8h
        xor     al, al
        out     dx, al
        inc     dx
        mov     cx, 768
.z:
        out     dx, al
        loop    .z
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

