; ---------------------------------------------------------------------------
; fx_move.asm - what the effects that move pixels share: rectangles copied
; a dword at a time (overlapping ones as a whole), the background's
; rectangles shown, columns of four pixels written to both
;
; The background is changed first, then shown; every writer leaves the
; band's rectangle of the screen to the scroller, as fx_show does.

section bss
        alignb  2
mv_w            resw 1                  ; mv_show: the width,
mv_in           resb 1                  ;   1: inside the window's columns
section text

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

; DS:SI -> ES:DI: BX rows (at least one) of CX bytes (a multiple of 4), the
; source's rows DX apart, the destination's BP
mv_copy:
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

; BX rows of CX bytes (a multiple of 4) from screen offset DI: the
; background to the screen
mv_show:
        test    bx, bx
        jz      .ret
        mov     [mv_w], cx
        call    mv_win
        mov     [mv_in], al
        mov     ax, cx
        shr     ax, 2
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
        mov     cx, ax
        rep     movsd
        sub     di, [cs:mv_w]
.n:     add     di, 320
        dec     bx
        jnz     .r
        pop     ds
.ret:   ret
.band:  mov     byte [cs:banddirty], 1
        cmp     byte [cs:mv_in], 0
        jne     .n                      ; the scroller's window covers it
        pusha
        push    cs
        pop     ds
        mov     cx, [mv_w]
        call    fx_show
        popa
        mov     ds, [cs:bgseg]
        jmp     .n

; AL = 1 if the columns of CX bytes from screen offset DI are inside the
; scroller's window (in the band's rows the scroller draws them), else 0
mv_win:
        mov     ax, di
        xor     dx, dx
        div     word [mv_320]
        xor     ax, ax
        cmp     dx, [xs]
        jb      .no
        add     dx, cx
        cmp     dx, [xlim]
        ja      .no
        inc     ax
.no:    ret
mv_320          dw      320

; CX rows of four pixels from screen offset DI into the background and the
; screen: each EAX (BX = 0) or the next row of FS:SI (BX = 1).
; ES = bgseg, GS = 0A000h; EAX's high half, ES and GS are kept.
mv_col4:
        mov     dx, cx
        imul    dx, dx, 320
        add     dx, di
        cmp     dx, [bandlo]
        mov     dl, 2                   ; DL = 2: none of the band's rows
        jbe     .r
        cmp     di, [bandhi]
        jae     .r
        push    eax
        push    cx
        mov     cx, 4
        call    mv_win                  ; DL = 1 inside the window, 0 not
        mov     dl, al
        pop     cx
        pop     eax
.r:     test    bx, bx
        jz      .w
        mov     eax, [fs:si]
        add     si, 320
.w:     mov     [es:di], eax
        cmp     dl, 2
        je      .s
        cmp     di, [bandlo]
        jb      .s
        cmp     di, [bandhi]
        jae     .s
        mov     byte [banddirty], 1
        test    dl, dl
        jnz     .n
        pusha
        mov     cx, 4
        call    fx_show
        popa
        mov     es, [bgseg]
        jmp     .n
.s:     mov     [gs:di], eax
.n:     add     di, 320
        loop    .r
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

; BX rows of CX bytes (a multiple of 4) from screen offset DI take the
; backdrop colour, in the background and on the screen
mv_clear:
        pusha
        call    mv_filld
        mov     es, [bgseg]
        shr     cx, 2
.r:     pusha
        rep     stosd
        popa
        add     di, 320
        dec     bx
        jnz     .r
        popa
        jmp     mv_show

; EAX = the backdrop colour in each byte
mv_filld:
        movzx   eax, byte [fill]
        imul    eax, eax, 01010101h
        ret
