; ---------------------------------------------------------------------------
; pictures

; the next filled slot after curpic, read into the picture buffer
next_picture:
        xor     bx, bx
        mov     bl, [curpic]
.find:
        inc     bx
        cmp     bx, 20
        jb      .t
        xor     bx, bx
.t:
        mov     si, bx
        shl     si, 2
        mov     ax, [offs + T_BIN + si]
        or      ax, [offs + T_BIN + si + 2]
        jz      .find
        mov     [curpic], bl
        mov     ax, [offs + T_BIN + si]
        mov     dx, [offs + T_BIN + si + 2]
        call    seek
        mov     ax, [picseg]
        xor     dx, dx
        mov     cx, PICBYTES
        call    readfar
        mov     byte [picchg], 1
        mov     byte [banddirty], 1
        ; fall through

; base palette: font colours from fontpal, the rest from the picture
build_base:
        push    ds
        pop     es
        mov     di, work
        xor     bx, bx
        mov     si, 64000
.c:
        cmp     byte [fontused + bx], 0
        je      .pic
        mov     ax, bx
        mov     cx, 3
        mul     cx
        push    si
        mov     si, misc + M_FONTPAL
        add     si, ax
        mov     cx, 3
.f:
        lodsb
        and     al, 63
        stosb
        loop    .f
        pop     si
        add     si, 3
        jmp     .n
.pic:
        push    ds
        mov     ds, [picseg]
        mov     cx, 3
.p:
        lodsb
        shr     al, 2
        stosb
        loop    .p
        pop     ds
.n:
        inc     bx
        cmp     bx, 256
        jb      .c
        mov     byte [dacdirty], 1
        ret

