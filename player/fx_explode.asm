; ---------------------------------------------------------------------------
; fx_explode.asm - Explode: blocks of 16x20 fly out from a centre, or in
;
; 200 blocks in the order of a key (their distance from the centre C plus a
; random 0..15): a fade-out launches them nearest first, each flying its
; pixels away from C in a straight line (24 columns or 15 rows a step) until
; it is off the screen; a fade-in flies them in the other way, the farthest
; first.  Unit k launches block k of the order, then every block in flight
; makes a step; no flight has more than 7 steps, so at most 6 blocks fly.
; They are drawn in launch order, each saving what it covers, and taken off
; in reverse order before the next move.

EX_N            equ 0                   ; the block
EX_VX           equ 2                   ; a step of its flight
EX_VY           equ 4
EX_S            equ 6                   ; steps until it is off the screen
EX_OFF          equ 8                   ; where drawn: screen offset,
EX_W            equ 10                  ;   width,
EX_H            equ 12                  ;   rows (0: not drawn),
EX_BOFF         equ 14                  ;   first pixel inside the block
EX_PIX          equ 16                  ; 16x20: the block's pixels
EX_UNDER        equ 336                 ; 16x20: what it covers where drawn
EX_SIZE         equ 656

section bss
ex_slot         resb 8 * EX_SIZE        ; by launch number mod 8
ex_cv           resw 200                ; the order: key * 256 + block (fade-in:
                                        ;   inverted), 0FFFFh once launched
ex_cx           resw 1                  ; the centre's column (its row is 100)
ex_kx           resw 1                  ; how x weighs against 16 y: 10, from an edge 5
ex_u            resw 1
ex_v            resw 1
ex_i            resw 1
section text

explode_init:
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
        ; keys: ((x / 8)^2 + 4 (y / 10)^2) div 8 + random 0..15, (x, y) the
        ; block's middle less the centre
        shr     bx, 3
        neg     bx
        inc     bx                      ; 1 - cx / 8
        xor     si, si
.key:   mov     ax, si
        mov     cl, 20
        div     cl
        movzx   di, ah
        add     di, di
        add     di, bx                  ; x / 8 = 2a + 1 - cx / 8
        imul    di, di
        movzx   ax, al
        add     ax, ax
        sub     ax, 9                   ; y / 10 = 2b - 9
        imul    ax, ax
        shl     ax, 2
        add     ax, di
        shr     ax, 3
        mov     di, ax
        call    fx_rand
        and     ax, 15
        add     ax, di
        mov     ah, al
        mov     dx, si
        mov     al, dl
        cmp     byte [fx_out], 0
        jne     .o
        not     ax                      ; a fade-in: the greatest first
.o:     mov     di, si
        add     di, di
        mov     [ex_cv + di], ax
        inc     si
        cmp     si, 200
        jb      .key
        mov     ax, 206                 ; the last flight ends there
        cmp     byte [fx_out], 0
        je      .n
        mov     ax, 200
.n:     mov     [fx_n], ax
        mov     word [fx_to], explode_to
        ret

; the next block of the order -> AX
ex_next:
        mov     dx, 0FFFFh
        xor     si, si
.s:     cmp     [ex_cv + si], dx
        jae     .n
        mov     dx, [ex_cv + si]
        mov     di, si
.n:     inc     si
        inc     si
        cmp     si, 400
        jb      .s
        mov     word [ex_cv + di], 0FFFFh
        mov     ax, di
        shr     ax, 1
        ret

; block AX -> SI, DI: its column and row
ex_xy:
        mov     cl, 20
        div     cl
        movzx   si, ah
        shl     si, 4
        mov     ah, 20
        mul     ah
        mov     di, ax
        ret

; block AX's flight into slot BX: a step v = 240 o / max(k |o_x|, 16 |o_y|),
; o its middle less the centre; S steps until it is off the screen
ex_path:
        mov     [bx + EX_N], ax
        call    ex_xy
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
        mov     dx, 240
        imul    dx
        idiv    bp
        mov     [bx + EX_VX], ax
        mov     ax, cx
        mov     dx, 240
        imul    dx
        idiv    bp
        mov     [bx + EX_VY], ax
        xor     cx, cx
.s:     inc     cx
        add     si, [bx + EX_VX]
        add     di, [bx + EX_VY]
        cmp     si, -16
        jle     .off
        cmp     si, 320
        jge     .off
        cmp     di, -20
        jle     .off
        cmp     di, 200
        jl      .s
.off:   mov     [bx + EX_S], cx
        ret
.abs:   test    ax, ax
        jns     .a
        neg     ax
.a:     ret

; launch number CX -> BX = its slot
ex_slotof:
        mov     bx, cx
        and     bx, 7
        imul    bx, bx, EX_SIZE
        add     bx, ex_slot
        ret

; slot BX's pixels from DS:SI (inside the slot) to where it is drawn, in
; the background and on the screen
ex_put:
        push    bx
        mov     es, [bgseg]
        mov     di, [bx + EX_OFF]
        mov     cx, [bx + EX_W]
        mov     dx, 16
        mov     bp, 320
        mov     bx, [bx + EX_H]
        pusha
        call    mv_copy
        popa
        call    mv_show
        pop     bx
        ret

; slot BX drawn AX steps along its way (cut to the screen), saving what it
; covers
ex_draw:
        push    ax
        mov     ax, [bx + EX_N]
        call    ex_xy
        pop     cx
        mov     ax, [bx + EX_VX]
        imul    ax, cx
        add     si, ax
        mov     ax, [bx + EX_VY]
        imul    ax, cx
        add     di, ax
        ; cut to the screen: CX columns, DX rows, AX the first pixel inside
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
.x1:    mov     dx, 20
        test    di, di
        jns     .y0
        add     dx, di
        mov     bp, di
        shl     bp, 4
        sub     ax, bp
        xor     di, di
.y0:    mov     bp, di
        add     bp, dx
        sub     bp, 200
        jle     .y1
        sub     dx, bp
.y1:    mov     [bx + EX_H], dx
        cmp     cx, 0
        jle     .no
        cmp     dx, 0
        jle     .no
        mov     [bx + EX_W], cx
        mov     [bx + EX_BOFF], ax
        imul    di, di, 320
        add     di, si
        mov     [bx + EX_OFF], di
        push    bx                      ; what it covers
        push    ds
        pop     es
        mov     si, di
        lea     di, [bx + EX_UNDER]
        add     di, ax
        mov     bx, dx
        mov     dx, 320
        mov     bp, 16
        push    ds
        mov     ds, [bgseg]
        call    mv_copy
        pop     ds
        pop     bx
        mov     si, [bx + EX_BOFF]
        lea     si, [bx + EX_PIX + si]
        jmp     ex_put
.no:    mov     word [bx + EX_H], 0
        ret

; units AX .. BX - 1
explode_to:
        mov     [ex_u], ax
        mov     [ex_v], bx
        ; take the blocks in flight off, the last launched first
        mov     cx, ax
.off:   dec     cx
        js      .fly
        mov     ax, [ex_u]
        sub     ax, cx
        cmp     ax, 7
        ja      .fly
        cmp     cx, 200
        jae     .off
        call    ex_slotof
        cmp     word [bx + EX_H], 0
        je      .off
        push    cx
        mov     si, [bx + EX_BOFF]
        lea     si, [bx + EX_UNDER + si]
        call    ex_put
        mov     word [bx + EX_H], 0
        pop     cx
        jmp     .off
.fly:   ; the blocks launched with this move or still flying: launches and
        ; a fade-in's landings
        mov     cx, [ex_u]
        call    .from
.f:     call    .k
        jc      .draw
        cmp     cx, [ex_u]
        jb      .land
        push    bx
        call    ex_next
        pop     bx
        call    ex_path
        mov     word [bx + EX_H], 0
        call    .home
        push    bx                      ; its pixels, from the background
        push    di                      ; (fade-out) or the picture
        mov     si, di
        push    ds
        pop     es
        lea     di, [bx + EX_PIX]
        mov     ax, [fx_src]
        cmp     byte [fx_out], 0
        je      .src
        mov     ax, [bgseg]
.src:   mov     cx, 16
        mov     dx, 320
        mov     bp, 16
        mov     bx, 20
        push    ds
        mov     ds, ax
        call    mv_copy
        pop     ds
        pop     di
        pop     bx
        cmp     byte [fx_out], 0
        je      .land
        push    bx                      ; its place: the backdrop
        call    .place
        pop     bx
.land:  cmp     byte [fx_out], 0        ; landing now: v - k reaches S, u - k
        jne     .next                   ; is below it
        mov     cx, [ex_i]
        mov     ax, [ex_v]
        sub     ax, cx
        cmp     ax, [bx + EX_S]
        jb      .next
        mov     ax, [ex_u]
        sub     ax, cx
        cmp     ax, [bx + EX_S]
        jge     .next
        call    .home
        call    .place                  ; its place: the picture
.next:  inc     word [ex_i]
        jmp     .f
.draw:  ; the blocks still in flight, at their new places
        mov     cx, [ex_v]
        call    .from
.d:     call    .k
        jc      .ret
        mov     ax, [ex_v]
        sub     ax, cx
        cmp     ax, [bx + EX_S]
        jae     .dn
        cmp     byte [fx_out], 0
        jne     .m
        neg     ax
        add     ax, [bx + EX_S]
.m:     call    ex_draw
.dn:    inc     word [ex_i]
        jmp     .d
.ret:   ret
; ex_i = max(0, CX - 7)
.from:  sub     cx, 7
        jge     .fr
        xor     cx, cx
.fr:    mov     [ex_i], cx
        ret
; CX = ex_i and BX its slot; CF once it is v or 200
.k:     mov     cx, [ex_i]
        cmp     cx, [ex_v]
        jae     .end
        cmp     cx, 200
        jae     .end
        call    ex_slotof
        clc
        ret
.end:   stc
        ret
; slot BX's place -> DI
.home:  mov     ax, [bx + EX_N]
        call    ex_xy
        imul    di, di, 320
        add     di, si
        ret
; the place at DI takes what the fade puts there
.place: mov     cx, 16
        mov     bx, 20
        jmp     mv_fill
