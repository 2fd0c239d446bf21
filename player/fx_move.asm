; ---------------------------------------------------------------------------
; fx_move.asm - what the effects that move pixels share: rectangles copied
; a dword at a time (overlapping ones as a whole), the background's
; rectangles shown, columns of four pixels written to both
;
; The background is changed first, then shown; every writer leaves the
; band's rectangle of the screen to the scroller, as fx_show does.

; DS:SI -> ES:DI: BX rows (at least one) of AX dwords; after each row SI
; goes on by DX and DI by BP (backwards too, with the direction flag set)
mv_rows:
.r:     mov     cx, ax
        rep     movsd
        add     si, dx
        add     di, bp
        dec     bx
        jnz     .r
        ret

; DS:SI -> ES:DI: BX rows (at least one) of CX bytes, the source's rows DX
; apart, the destination's BP
mv_copy:
        test    cl, 3
        jnz     copyrect
        sub     dx, cx
        sub     bp, cx
        mov     ax, cx
        shr     ax, 2
        jmp     mv_rows

; DS:SI -> ES:DI: BX rows (at least one) of CX bytes (a multiple of 4), rows
; 320 apart; where the two overlap, the rectangle moves as a whole
mv_rect:
        mov     ax, cx
        shr     ax, 2
        mov     dx, 320
        sub     dx, cx
        cmp     di, si
        jbe     .go
        ; from the last dword backwards
        push    ax
        lea     ax, [bx - 1]
        imul    ax, ax, 320
        add     ax, cx
        sub     ax, 4
        add     si, ax
        add     di, ax
        pop     ax
        neg     dx
        std
.go:    mov     bp, dx
        call    mv_rows
        cld
        ret

; BX rows of CX bytes from screen offset DI: the background to the screen
mv_show:
        test    bx, bx
        jz      .ret
        push    ds
        push    0A000h
        pop     es
        mov     dx, [bandlo]
        mov     bp, [bandhi]
        mov     ds, [bgseg]
.r:     cmp     di, dx
        jb      .f
        cmp     di, bp
        jb      .band
.f:     mov     si, di
        mov     ax, cx
        shr     cx, 2
        rep     movsd
        mov     cx, ax
        and     cx, 3
        rep     movsb
        mov     cx, ax
        sub     di, cx
.n:     add     di, 320
        dec     bx
        jnz     .r
        pop     ds
.ret:   ret
.band:  pusha                           ; a row of the band: fx_show knows it
        push    cs
        pop     ds
        call    fx_show
        popa
        mov     ds, [cs:bgseg]
        jmp     .n

; CX rows of four pixels from screen offset DI into the background and the
; screen: each EAX (BX = 0) or the next row of FS:SI (BX = 1).
; ES = bgseg, GS = 0A000h; EAX's high half, ES and GS are kept.
mv_col4:
        mov     dx, cx
        imul    dx, dx, 320
        add     dx, di
        cmp     dx, [bandlo]
        jbe     .fast
        cmp     di, [bandhi]
        jb      .band
.fast:  test    bx, bx
        jz      .ff
.fl:    mov     eax, [fs:si]
        add     si, 320
        mov     [es:di], eax
        mov     [gs:di], eax
        add     di, 320
        loop    .fl
        ret
.ff:    mov     [es:di], eax
        mov     [gs:di], eax
        add     di, 320
        loop    .ff
        ret
.band:  ; some rows are the band's: DL = 0 where the four columns are left or
        ; right of the window, 1 inside it, 2 across its edge
        push    ax
        push    bx
        mov     ax, di
        xor     dx, dx
        mov     bx, 320
        div     bx
        lea     bx, [edx + 4]
        xor     ax, ax
        cmp     bx, [xs]
        jbe     .cls
        cmp     dx, [xlim]
        jae     .cls
        inc     ax
        cmp     dx, [xs]
        jb      .across
        cmp     bx, [xlim]
        jbe     .cls
.across:
        inc     ax
.cls:   mov     dx, ax
        pop     bx
        pop     ax
.gr:    test    bx, bx
        jz      .g1
        mov     eax, [fs:si]
        add     si, 320
.g1:    mov     [es:di], eax
        cmp     di, [bandlo]
        jb      .gs
        cmp     di, [bandhi]
        jae     .gs
        mov     byte [banddirty], 1
        cmp     dl, 1
        jb      .gs
        je      .gn
        pusha
        mov     cx, 4
        call    fx_show
        popa
        mov     es, [bgseg]
        jmp     .gn
.gs:    mov     [gs:di], eax
.gn:    add     di, 320
        loop    .gr
        ret

; BX rows of CX bytes from screen offset DI take what a fade puts there
; (fx_rect's rule), in the background and on the screen
mv_fill:
        mov     ax, di
        xor     dx, dx
        mov     bp, 320
        div     bp
        add     bx, ax
        add     cx, dx
        xchg    cx, dx
        jmp     fx_rect

; EAX = the backdrop colour in each byte
mv_filld:
        movzx   eax, byte [fill]
        imul    eax, eax, 01010101h
        ret
