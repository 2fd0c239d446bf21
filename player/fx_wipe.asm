; ---------------------------------------------------------------------------
; fx_wipe.asm - Wipe: a straight edge sweeps across the screen
;
; U: the edge moves up (from the bottom row), D: down, L: left (from the
; right edge), R: right.  A unit is one row, or two columns, the units
; eased (fx_move).  Any other direction: U for a fade-in, D for a fade-out.

wipe_init:
        mov     al, [fx_d1]
        call    dir4
        mov     [fx_v], al
        mov     word [fx_n], 200
        cmp     al, 'L'
        je      .h
        cmp     al, 'R'
        jne     .v
.h:
        mov     word [fx_n], 160
.v:
        mov     word [fx_to], wipe_to
        mov     byte [fx_eased], 1      ; (Blind's too)
        mov     cx, [fx_n]
        jmp     ease_table

; AL = a direction character -> one of U, D, L, R (the fade's default for
; anything else: U in, D out)
dir4:
        cmp     al, 'U'
        je      .ok
        cmp     al, 'D'
        je      .ok
        cmp     al, 'L'
        je      .ok
        cmp     al, 'R'
        je      .ok
        mov     al, 'U'
        cmp     byte [fx_out], 0
        je      .ok
        mov     al, 'D'
.ok:
        ret

; units AX .. BX - 1
wipe_to:
        mov     si, ax
        mov     di, bx
        mov     al, [fx_v]
        cmp     al, 'U'
        je      .up
        cmp     al, 'D'
        je      .down
        cmp     al, 'L'
        je      .left
        ; right: columns 2u .. 2v - 1
        mov     cx, si
        add     cx, cx
        mov     dx, di
        add     dx, dx
        jmp     .cols
.left:  ; columns 320 - 2v .. 320 - 2u - 1
        mov     cx, 320
        sub     cx, di
        sub     cx, di
        mov     dx, 320
        sub     dx, si
        sub     dx, si
.cols:
        xor     ax, ax
        mov     bx, 200
        jmp     fx_rect
.down:  ; rows u .. v - 1
        mov     ax, si
        mov     bx, di
        jmp     .rows
.up:    ; rows 200 - v .. 200 - u - 1
        mov     ax, 200
        sub     ax, di
        mov     bx, 200
        sub     bx, si
.rows:
        xor     cx, cx
        mov     dx, 320
        jmp     fx_rect
