; ---------------------------------------------------------------------------
; fx_crush.asm - Crush: presses squeeze the picture flat, four slabs at once
;
; The screen is four slabs of 50 rows, each under its own press; unit k is
; step k div 4 of slab k mod 4.  In a slab the rows are numbered from the
; side the press comes from; step j takes out (fade-out) or brings back
; (fade-in) row 31 j mod 50, so the slab shrinks or grows evenly.  A
; fade-out's rows stay packed against the side the press moves to, a
; fade-in's against the side it comes from.  U, D: every press the same
; way; U and D together: the upper two slabs' presses and the lower two's
; towards or from the middle line.

cr_mid          equ fx_v                ; 1: two ways (byte)
cr_down         equ fx_v + 2            ; per half: 1 for presses moving down
cr_end          equ fx_v + 4            ; the move's last unit + 1
cr_rb           equ fx_v + 6            ; the row of the slab's position 0
cr_b            equ fx_v + 8            ; the slab's rows B, a, and a's inverse
cr_a            equ fx_v + 9            ;   modulo B (bytes)
cr_ai           equ fx_v + 10

crush_init:
        mov     word [fx_n], 200
        mov     word [fx_to], crush_to
        mov     word [cr_b], 50 | 31 << 8
        mov     byte [cr_ai], 21
        mov     ax, [fx_d1]
        cmp     ax, 'U' | 'D' << 8
        je      .mid
        cmp     ax, 'D' | 'U' << 8
        je      .mid
        call    dir4
        mov     ah, [fx_out]            ; L, R: the default, U in, D out
        cmp     al, 'U'
        jne     .d
        mov     ah, 0
.d:     cmp     al, 'D'
        jne     .set
        mov     ah, 1
.set:   mov     [cr_down], ah
        ret
.mid:   mov     byte [cr_mid], 1
        mov     al, [fx_out]            ; rows 0-99 go down when crushed
        mov     ah, al
        xor     ah, 1
        mov     [cr_down], ax
        ret

; units AX .. BX - 1, one step each
crush_to:
        mov     [cr_end], bx
.unit:  cmp     ax, [cr_end]
        jae     .ret
        push    ax
        mov     bx, ax
        and     bx, 3                   ; the slab
        shr     ax, 2                   ; its step
        imul    di, bx, 50              ; its first row
        mov     dl, [cr_down]
        cmp     byte [cr_mid], 0
        je      .dir
        shr     bx, 1                   ; the middle: slabs 0, 1 and 2, 3
        mov     dl, [cr_down + bx]
.dir:   mov     bx, ax
        call    crush_step
        pop     ax
        inc     ax
        jmp     .unit
.ret:   ret

; step BX of the band from row DI, DL = 1 for a press moving down
crush_step:
        movzx   cx, byte [cr_b]
        test    dl, dl
        jnz     .b
        add     di, cx
        dec     di
.b:     mov     [cr_rb], di
        mov     al, [cr_a]
        mul     bl
        div     cl
        movzx   cx, ah                  ; the row r
        ; c: rows r' < r whose step (a's inverse) r' mod B is below j
        xor     si, si
        xor     ax, ax                  ; AL = the step, AH = r'
.cnt:   cmp     ah, cl
        jae     .pos
        cmp     al, bl
        adc     si, 0
        add     al, [cr_ai]
        cmp     al, [cr_b]
        jb      .t
        sub     al, [cr_b]
.t:     inc     ah
        jmp     .cnt
.pos:   ; positions a .. b - 1 move one on, position a takes the new row:
        ; fade-in a = c, b = j; fade-out a = j, b = j + r - c
        mov     ax, si
        mov     si, bx
        cmp     byte [fx_out], 0
        je      .ab
        neg     ax
        add     ax, cx
        add     si, ax
        mov     ax, bx
.ab:    push    cx
        push    ax
        mov     bx, si
        sub     bx, ax
        push    bx
        test    dl, dl                  ; F: the top row of positions a .. b
        jnz     .top
        mov     ax, si
.top:   call    .row
        imul    si, ax, 320
        push    si
        mov     di, si
        test    dl, dl
        jz      .up
        add     di, 320                 ; going down: the rows move down one
        jmp     .mv
.up:    add     si, 320                 ; going up: up one
.mv:    test    bx, bx
        jz      .new
        push    dx
        push    ds
        mov     cx, 320
        mov     ax, [bgseg]
        mov     es, ax
        mov     ds, ax
        call    mv_rect
        pop     ds
        pop     dx
.new:   pop     bp                      ; F
        pop     bx
        pop     ax                      ; a
        call    .row
        imul    di, ax, 320
        pop     ax                      ; r
        mov     es, [bgseg]
        mov     cx, 80
        cmp     byte [fx_out], 0
        je      .pic
        call    mv_filld                ; the backdrop
        rep     stosd
        jmp     .show
.pic:   call    .row                    ; the picture's row r
        imul    si, ax, 320
        push    ds
        mov     ds, [fx_src]
        rep     movsd
        pop     ds
.show:  mov     di, bp
        inc     bx
        mov     cx, 320
        jmp     mv_show
; position AX of the band -> its screen row
.row:   test    dl, dl
        jnz     .p
        neg     ax
.p:     add     ax, [cr_rb]
        ret
