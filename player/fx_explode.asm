; ---------------------------------------------------------------------------
; fx_explode.asm - Explode: blocks of 16x20 fly out from a centre, or in
;
; 200 blocks in rings of their distance from the centre C, the farthest
; first, each ring shuffled.  Fade-out: unit k launches block k of the
; order, its pixels going with it and its place left to the backdrop; a
; block in flight after s steps is s s / 8 of a step (24 columns or 15
; rows) away from its place along its line from C, 8 steps, by then off
; the screen.  A block only ever covers places of farther rings, whose
; blocks left before it, so where it was becomes backdrop again.  The
; fade-in is the fade-out run backwards (time N - u), with the picture's
; blocks.

EX_UNITS        equ 208                 ; the last flight ends with it
EX_FLIGHT       equ 8
EX_NONE         equ 8000h               ; a direction not worked out yet

section bss
ex_order        resb 200                ; the blocks, the farthest first
        alignb  2
ex_qx           resw 200                ; their directions, in that order
ex_qy           resw 200
ex_pix          resb 8 * 320            ; a fade-out's blocks, by k mod 8
        alignb  2
ex_cx           resw 1                  ; the centre's column (its row is 100)
ex_kx           resw 1                  ; how x weighs against 16 y: 10, from an edge 5
ex_t0           resw 1                  ; the fade-out's time before and after
ex_t1           resw 1
ex_t            resw 1                  ; ex_each: the time, the routine,
ex_fn           resw 1
ex_k            resw 1                  ;   the block of the order in hand
ex_hx           resw 1                  ; its place
ex_hy           resw 1
ex_vx           resw 1                  ; its direction: a step is (4 vx, vy)
ex_vy           resw 1
ex_run          resw 1                  ; the first place of the ring in hand
ex_cb           resw 1                  ; the centre's column / 8 - 1
ex_f            resw 1                  ; the next ring to list
ex_lo           resw 1                  ; the places of the order listed so far
ex_hi           resw 1
ex_tmp          resb 40                 ; a ring before its places
ex_bx           resw 1                  ; the part shown: its first column and
ex_by           resw 1                  ;   row inside the block
section text

explode_init:
        mov     word [fx_n], EX_UNITS
        mov     word [fx_to], explode_to
        mov     al, [fx_d1]
        call    dir4
        mov     bx, 160
        mov     cx, 10
        mov     ah, [fx_out]
        cmp     al, 'R'
        jne     .l
        xor     ah, 1
        jmp     .e
.l:     cmp     al, 'L'
        jne     .c
.e:     movzx   bx, ah                  ; L out, R in: the right edge's middle
        imul    bx, bx, 320
        mov     cl, 5
.c:     mov     [ex_cx], bx
        mov     [ex_kx], cx
        shr     bx, 3
        dec     bx
        mov     [ex_cb], bx             ; cx / 8 - 1
        ; the order comes a ring at a time, when a move needs it: a
        ; fade-out's from the outermost ring (f = 57) on, from place 0, a
        ; fade-in's from the innermost (f = 1) on, from place 200 back
        mov     word [ex_lo], 0
        mov     word [ex_hi], 0
        mov     word [ex_f], 57
        cmp     byte [fx_out], 0
        jne     .d
        mov     word [ex_lo], 200
        mov     word [ex_hi], 200
        mov     word [ex_f], 1
.d:     ; the blocks' directions: none worked out yet
        push    ds
        pop     es
        mov     di, ex_qx
        mov     cx, 200
        mov     ax, EX_NONE
        rep     stosw
        ret

; places of the order up to AX (a fade-out's) or down to AX (a fade-in's)
; made: the rings before it, each listed and shuffled in turn
ex_need:
        push    ds
        pop     es
        cmp     byte [fx_out], 0
        je      .in
.out:   cmp     ax, [ex_hi]
        jb      .ret
        push    ax
        mov     di, [ex_hi]
        add     di, ex_order
        mov     [ex_run], di
        mov     dx, [ex_f]
        call    ex_ring
        call    ex_shuffle
        sub     di, ex_order
        mov     [ex_hi], di
        sub     word [ex_f], 2
        pop     ax
        jmp     .out
.in:    cmp     ax, [ex_lo]
        jae     .ret
        push    ax
        mov     di, ex_tmp
        mov     dx, [ex_f]
        call    ex_ring
        mov     cx, di
        sub     cx, ex_tmp
        mov     di, [ex_lo]
        sub     di, cx
        mov     [ex_lo], di
        add     di, ex_order
        mov     [ex_run], di
        mov     si, ex_tmp
        rep     movsb
        call    ex_shuffle
        add     word [ex_f], 2
        pop     ax
        jmp     .in
.ret:   ret

; the blocks of ring f = DX (f = |x| / 8 + |y| / 5, (x, y) = the block's
; middle less the centre = (8 a', 10 b'), a' = 2a + 1 - cx / 8, b' = 2b - 9)
; to ES:DI on, from the top, then from the left
ex_ring:
        mov     bp, [ex_cb]
        mov     bx, -9                  ; b'
.b:     mov     ax, bx
        test    ax, ax
        jns     .p
        neg     ax
.p:     add     ax, ax
        neg     ax
        add     ax, dx                  ; |a'| = f - 2 |b'|
        jle     .nb
        neg     ax                      ; the left one first
.a:     mov     si, ax
        add     si, bp
        sar     si, 1                   ; a
        cmp     si, 20
        jae     .na
        push    ax
        lea     ax, [bx + 9]
        imul    ax, ax, 10
        add     ax, si
        stosb
        pop     ax
.na:    neg     ax
        jg      .a
.nb:    add     bx, 2
        cmp     bx, 9
        jle     .b
        ret

; block SI of the order -> its place and direction, the direction worked
; out the first time (SI is lost)
ex_place:
        add     si, si
        cmp     word [ex_qx + si], EX_NONE
        jne     .known
        push    si
        shr     si, 1
        movzx   ax, byte [ex_order + si]
        call    ex_path
        pop     si
        mov     ax, [ex_vx]
        mov     [ex_qx + si], ax
        mov     ax, [ex_vy]
        mov     [ex_qy + si], ax
.known: shr     si, 1
        movzx   ax, byte [ex_order + si]
        mov     cl, 20
        div     cl
        movzx   bx, ah
        shl     bx, 4
        mov     [ex_hx], bx
        mov     ah, 20
        mul     ah
        mov     [ex_hy], ax
        add     si, si
        mov     ax, [ex_qx + si]
        mov     [ex_vx], ax
        mov     ax, [ex_qy + si]
        mov     [ex_vy], ax
        ret

; the ring ex_run .. DI - 1 of the order shuffled from its end: place i
; swapped with first + r mod (i - first + 1)
ex_shuffle:
        pusha
        mov     si, [ex_run]
        lea     bx, [di - 1]
.s:     cmp     bx, si
        jbe     .r
        call    fx_rand
        mov     cx, bx
        sub     cx, si
        inc     cx
        xor     dx, dx
        div     cx
        add     dx, si
        mov     di, dx
        mov     al, [bx]
        xchg    al, [di]
        mov     [bx], al
        dec     bx
        jmp     .s
.r:     popa
        ret

; block AX -> its place and its direction (60 o_x / m, 240 o_y / m),
; m = max(k |o_x|, 16 |o_y|), o its middle less the centre
ex_path:
        mov     cl, 20
        div     cl
        movzx   si, ah
        shl     si, 4
        mov     [ex_hx], si
        mov     ah, 20
        mul     ah
        mov     di, ax
        mov     [ex_hy], di
        lea     ax, [si + 8]
        sub     ax, [ex_cx]
        lea     cx, [di - 90]
        push    ax
        call    .abs
        imul    ax, [ex_kx]
        mov     bp, ax
        mov     ax, cx
        call    .abs
        shl     ax, 4
        cmp     ax, bp
        jb      .m
        mov     bp, ax
.m:     pop     ax
        mov     dx, 60                  ; (columns four at a time)
        imul    dx
        idiv    bp
        mov     [ex_vx], ax
        mov     ax, cx
        mov     dx, 240
        imul    dx
        idiv    bp
        mov     [ex_vy], ax
        ret
.abs:   test    ax, ax
        jns     .a
        neg     ax
.a:     ret

; units AX .. BX - 1
explode_to:
        mov     cx, bx
        cmp     byte [fx_out], 0
        jne     .o
        neg     ax
        add     ax, EX_UNITS
        neg     cx
        add     cx, EX_UNITS
.o:     mov     [ex_t0], ax
        mov     [ex_t1], cx
        ; the order so far as this move needs it: a fade-out's below
        ; min(t1, 200), a fade-in's from t1 - 8 on
        cmp     byte [fx_out], 0
        je      .ni
        mov     ax, cx
        cmp     ax, 200
        jbe     .no
        mov     ax, 200
.no:    dec     ax
        jmp     .need
.ni:    mov     ax, cx
        sub     ax, EX_FLIGHT
        jge     .need
        xor     ax, ax
.need:  call    ex_need
        ; the blocks in flight at t0 leave the backdrop where they were
        mov     ax, [ex_t0]
        mov     bx, mv_clear
        call    ex_each
        ; fade-out: blocks t0 .. t1 - 1 launched, their pixels kept and their
        ; places backdrop; fade-in: t1 .. t0 - 1 landed, their places the
        ; picture's
        mov     ax, [ex_t0]
        mov     cx, [ex_t1]
        cmp     ax, cx
        jb      .k
        xchg    ax, cx
.k:     cmp     ax, cx
        jae     .draw
        cmp     ax, 200
        jae     .draw
        mov     [ex_k], ax
        push    cx
        mov     si, ax
        call    ex_place
        imul    di, [ex_hy], 320
        add     di, [ex_hx]
        cmp     byte [fx_out], 0
        je      .land
        push    di
        mov     si, di
        call    ex_buf
        push    ds
        pop     es
        mov     cx, 16
        mov     bx, 20
        mov     dx, 320
        mov     bp, 16
        push    ds
        mov     ds, [bgseg]
        call    mv_copy
        pop     ds
        pop     di
.land:  mov     cx, 16
        mov     bx, 20
        call    mv_fill
        pop     cx
        mov     ax, [ex_k]
        inc     ax
        jmp     .k
.draw:  ; the blocks in flight at t1, at their new places
        mov     ax, [ex_t1]
        mov     bx, .on
        jmp     ex_each
; the part DI, BX rows of CX bytes: the block's pixels (kept, or the picture's)
.on:    push    di
        push    cx
        push    bx
        cmp     byte [fx_out], 0
        je      .pic
        call    ex_buf
        mov     si, di
        mov     ax, [ex_by]
        shl     ax, 4
        add     si, ax
        mov     dx, 16
        mov     ax, ds
        jmp     .cp
.pic:   mov     si, [ex_hy]
        add     si, [ex_by]
        imul    si, si, 320
        add     si, [ex_hx]
        mov     dx, 320
        mov     ax, [fx_src]
.cp:    add     si, [ex_bx]
        mov     es, [bgseg]
        mov     bp, 320
        pop     bx
        pop     cx
        pop     di
        pusha
        push    ds
        mov     ds, ax
        call    mv_copy
        pop     ds
        popa
        jmp     mv_show

; DI = the buffer of block [ex_k]
ex_buf:
        mov     di, [ex_k]
        and     di, 7
        imul    di, di, 320
        add     di, ex_pix
        ret

; Routine BX for each block in flight at time AX of the fade-out (launched
; 1 to 8 units before) that is on the screen, with DI, BX rows of CX
; bytes: the part of the screen it covers
ex_each:
        mov     [ex_t], ax
        mov     [ex_fn], bx
        sub     ax, EX_FLIGHT
        jge     .a
        xor     ax, ax
.a:     mov     [ex_k], ax
.l:     mov     ax, [ex_k]
        cmp     ax, [ex_t]
        jge     .ret
        cmp     ax, 200
        jae     .ret
        mov     si, ax
        call    ex_place
        mov     cx, [ex_t]
        sub     cx, [ex_k]
        ; after s steps (s s / 8 of the way, columns four at a time), cut
        ; to the screen
        imul    cx, cx
        mov     ax, [ex_vx]
        imul    ax, cx
        call    .div8
        shl     ax, 2
        add     ax, [ex_hx]
        mov     si, ax
        mov     ax, [ex_vy]
        imul    ax, cx
        call    .div8
        add     ax, [ex_hy]
        mov     di, ax
        xor     ax, ax
        mov     cx, 16
        test    si, si
        jns     .x0
        add     cx, si
        sub     ax, si
        xor     si, si
.x0:    mov     dx, si
        add     dx, cx
        sub     dx, 320
        jle     .x1
        sub     cx, dx
.x1:    mov     [ex_bx], ax
        xor     ax, ax
        mov     bx, 20
        test    di, di
        jns     .y0
        add     bx, di
        sub     ax, di
        xor     di, di
.y0:    mov     dx, di
        add     dx, bx
        sub     dx, 200
        jle     .y1
        sub     bx, dx
.y1:    mov     [ex_by], ax
        cmp     cx, 0
        jle     .n
        cmp     bx, 0
        jle     .n                      ; off the screen
        imul    di, di, 320
        add     di, si
        call    [ex_fn]
.n:     inc     word [ex_k]
        jmp     .l
.ret:   ret
; AX / 8, rounded towards zero
.div8:  cwd
        push    bx
        mov     bx, 8
        idiv    bx
        pop     bx
        ret
