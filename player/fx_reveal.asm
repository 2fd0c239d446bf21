; ---------------------------------------------------------------------------
; fx_reveal.asm - effects that give every pixel its final value once, in an
; order of their own: Blind, Diagonal, Random, Spiral (docs/player.md
; gives each order exactly)

section bss
rnd_ofs         resw 128                ; Random: a cell's pixels in order, as offsets
rnd_shift       resb 500                ; Random: each cell's start in that order
section text

; ES = the background, FS = the fade's source picture, GS = the screen
fx_segs:
        mov     es, [bgseg]
        mov     fs, [fx_src]
        push    0A000h
        pop     gs
        ret

; The fade's pixel at offset DI (AL) into the background and, outside the
; band's window, onto the screen.  Needs fx_segs; keeps all but AL.
fx_put:
        mov     al, [fill]
        cmp     byte [fx_out], 0
        jne     .w
        mov     al, [fs:di]
.w:
        mov     [es:di], al
        cmp     di, [bandlo]
        jb      .s
        cmp     di, [bandhi]
        jae     .s
        call    outwin
        jc      .s
        ret
.s:
        mov     [gs:di], al
        ret

; DI in the band's rows: marks the band for composing; CF set when DI is
; outside the scroller's window (the screen is the caller's there)
outwin:
        mov     byte [banddirty], 1
        push    ax
        push    bx
        push    dx
        mov     ax, di
        sub     ax, [bandlo]
        xor     dx, dx
        mov     bx, 320
        div     bx
        cmp     dx, [xs]
        jb      .r
        cmp     dx, [xlim]
        cmc
.r:
        pop     dx
        pop     bx
        pop     ax
        ret

; CX (> 0) pixels of one row from offset DI, like fx_put.  Needs fx_segs.
fx_putrun:
        cmp     di, [bandlo]
        jb      .fast
        cmp     di, [bandhi]
        jb      .slow
.fast:
        mov     al, [fill]
        cmp     byte [fx_out], 0
        jne     .out
.in:
        mov     al, [fs:di]
        mov     [es:di], al
        mov     [gs:di], al
        inc     di
        loop    .in
        ret
.out:
        mov     [es:di], al
        mov     [gs:di], al
        inc     di
        loop    .out
        ret
.slow:
        call    fx_put
        inc     di
        loop    .slow
        ret

; ---------------------------------------------------------------------------
; Blind: ten slats open at once, taking turns.  Unit k is piece k div 10 of
; slat k mod 10: a row of a slat of 20 rows (U, D) or two columns of a slat
; of 32 columns (L, R); U and L count the slats and their pieces from the
; bottom and the right.  Directions and unit counts are Wipe's.

blind_init:
        call    wipe_init
        mov     word [fx_to], blind_to
        ret

blind_to:
        mov     si, ax
        mov     [fx_v + 2], bx
.unit:
        cmp     si, [fx_v + 2]
        jae     .ret
        mov     ax, si
        xor     dx, dx
        mov     cx, 10
        div     cx                      ; ax = piece, dx = slat
        mov     cl, [fx_v]
        cmp     cl, 'L'
        je      .cols
        cmp     cl, 'R'
        je      .cols
        imul    dx, dx, 20
        add     ax, dx                  ; row 20j + r
        cmp     cl, 'U'
        jne     .row
        neg     ax
        add     ax, 199
.row:
        mov     bx, ax
        inc     bx
        xor     cx, cx
        mov     dx, 320
        push    si
        call    fx_rect
        pop     si
        jmp     .next
.cols:
        shl     dx, 5
        add     ax, ax
        add     ax, dx                  ; column 32j + 2r
        cmp     cl, 'L'
        jne     .col
        neg     ax
        add     ax, 318
.col:
        mov     di, ax
        call    fx_segs
        mov     cx, 200
.px:
        call    fx_put
        inc     di
        call    fx_put
        add     di, 319
        loop    .px
.next:
        inc     si
        jmp     .unit
.ret:
        ret

; ---------------------------------------------------------------------------
; Diagonal: a 45-degree edge moves towards a corner.  With x' and y'
; counted from the starting corner, unit k is the pixels with
; 3k <= x' + y' <= 3k + 2.  fx_v: 1 when y' = 199 - y (U), fx_v + 1: 1
; when x' = 319 - x (L).

dirs4           db      'ULDR'          ; each followed by the next counter-clockwise

; AL -> its index in dirs4 (CF clear), CF set when it is none of them
dir_index:
        push    ds
        pop     es
        mov     di, dirs4
        mov     cx, 4
        repne   scasb
        jne     .no
        lea     ax, [di - dirs4 - 1]
        clc
        ret
.no:
        stc
        ret

diag_init:
        mov     al, [fx_d1]
        call    dir4
        mov     bl, al
        cmp     al, [fx_d1]
        jne     .single                 ; the default: the second does not count
        mov     al, [fx_d2]
        call    dir_index
        jc      .single
        mov     dx, ax                  ; the second's index
        mov     al, bl
        call    dir_index
        xor     dx, ax
        test    dl, 1
        jz      .single                 ; both of the same pair
        mov     bh, [fx_d2]
        jmp     .corner
.single:
        mov     al, bl
        call    dir_index
        inc     ax
        and     ax, 3
        mov     si, ax
        mov     bh, [dirs4 + si]
.corner:
        ; one of bl, bh is U or D, the other L or R
        cmp     bl, 'U'
        je      .u
        cmp     bh, 'U'
        jne     .h
.u:
        mov     byte [fx_v], 1
.h:
        cmp     bl, 'L'
        je      .l
        cmp     bh, 'L'
        jne     .n
.l:
        mov     byte [fx_v + 1], 1
.n:
        mov     word [fx_n], 173
        mov     word [fx_to], diag_to
        ret

diag_to:
        imul    si, ax, 3               ; x' + y' from si
        imul    bp, bx, 3               ; to bp - 1
        call    fx_segs
        xor     bx, bx                  ; y'
.row:
        mov     ax, si
        sub     ax, bx                  ; x' from ax
        mov     dx, bp
        sub     dx, bx                  ; to dx - 1
        cmp     dx, 0
        jle     .ret                    ; the rows further on are before the edge
        cmp     ax, 320
        jge     .next
        test    ax, ax
        jge     .a
        xor     ax, ax
.a:
        cmp     dx, 320
        jle     .b
        mov     dx, 320
.b:
        cmp     byte [fx_v + 1], 0
        je      .x
        neg     ax
        add     ax, 320
        neg     dx
        add     dx, 320
        xchg    ax, dx
.x:
        mov     cx, dx
        sub     cx, ax
        mov     di, bx
        cmp     byte [fx_v], 0
        je      .y
        neg     di
        add     di, 199
.y:
        imul    di, di, 320
        add     di, ax
        call    fx_putrun
.next:
        inc     bx
        cmp     bx, 200
        jb      .row
.ret:
        ret

; ---------------------------------------------------------------------------
; Random: 500 cells of 16 x 8 pixels run through one shuffled order of a
; cell's 128 pixels, each from its own shift; the cells are in bands (rows
; of cells for U, D, columns for L, R) that start 4 units apart.

; per pair of directions: bands, first cell and offset from one band to
; the next, cells in a band, from one cell of a band to the next
RB_N            equ     0
RB_CSTEP        equ     2
RB_OSTEP        equ     4
RB_CELLS        equ     6
RB_CNEXT        equ     8
RB_ONEXT        equ     10
rnd_rows        dw      25, 20, 2560, 20, 1, 16
rnd_cols        dw      20, 1, 16, 25, 20, 2560

rand_init:
        mov     al, [fx_d1]
        call    dir4
        mov     [fx_v], al
        mov     word [fx_v + 2], rnd_rows
        mov     word [fx_n], 4 * 24 + 128
        cmp     al, 'L'
        je      .c
        cmp     al, 'R'
        jne     .o
.c:
        mov     word [fx_v + 2], rnd_cols
        mov     word [fx_n], 4 * 19 + 128
.o:
        ; the pixels of a cell as offsets, then shuffled: i = 127 .. 1 swaps
        ; with j = rand mod (i + 1)
        xor     bx, bx
.ofs:
        mov     ax, bx
        shr     ax, 4
        imul    ax, ax, 320
        mov     dx, bx
        and     dx, 15
        add     ax, dx
        mov     di, bx
        add     di, di
        mov     [rnd_ofs + di], ax
        inc     bx
        cmp     bx, 128
        jb      .ofs
        mov     si, 127
.shuf:
        call    fx_rand
        xor     dx, dx
        lea     cx, [si + 1]
        div     cx
        mov     bx, si
        add     bx, bx
        mov     di, dx
        add     di, di
        mov     ax, [rnd_ofs + bx]
        xchg    ax, [rnd_ofs + di]
        mov     [rnd_ofs + bx], ax
        dec     si
        jnz     .shuf
.shift:
        call    fx_rand
        and     al, 127
        mov     [rnd_shift + si], al
        inc     si
        cmp     si, 500
        jb      .shift
        mov     word [fx_to], rand_to
        ret

; one cell of every band at step s (DL): the band's cells from SI (shift)
; and BP (offset), CX of them; %1: how AL takes the pixel at DI
%macro rnd_cells 1
%%c:
        movzx   bx, byte [si]
        add     bl, dl
        and     bl, 127
        add     bx, bx
        mov     di, [rnd_ofs + bx]
        add     di, bp
        %1
        mov     [es:di], al
        cmp     di, [bandlo]
        jb      %%s
        cmp     di, [bandhi]
        jae     %%s
        call    outwin
        jnc     %%n
%%s:
        mov     [gs:di], al
%%n:
        mov     bx, [fx_v + 2]
        add     si, [bx + RB_CNEXT]
        add     bp, [bx + RB_ONEXT]
        loop    %%c
%endmacro

rand_to:
        mov     [fx_v + 4], ax          ; unit
        mov     [fx_v + 6], bx          ; end
        call    fx_segs
.unit:
        mov     ax, [fx_v + 4]
        cmp     ax, [fx_v + 6]
        jae     .ret
        xor     cx, cx                  ; band
.band:
        mov     bx, [fx_v + 2]
        mov     dx, [fx_v + 4]
        mov     ax, cx
        shl     ax, 2
        sub     dx, ax                  ; step of the band
        jl      .done                   ; the bands further on have not started
        cmp     dx, 127
        ja      .nextb
        push    cx
        mov     ax, cx
        cmp     byte [fx_v], 'U'
        je      .m
        cmp     byte [fx_v], 'L'
        jne     .f
.m:
        neg     ax
        add     ax, [bx + RB_N]
        dec     ax
.f:
        mov     si, ax
        imul    si, [bx + RB_CSTEP]
        add     si, rnd_shift
        mov     bp, ax
        imul    bp, [bx + RB_OSTEP]
        mov     cx, [bx + RB_CELLS]
        cmp     byte [fx_out], 0
        jne     .out
        rnd_cells {mov al, [fs:di]}
        jmp     .cells
.out:
        mov     ah, [fill]
        rnd_cells {mov al, ah}
.cells:
        pop     cx
.nextb:
        inc     cx
        mov     bx, [fx_v + 2]
        cmp     cx, [bx + RB_N]
        jb      .band
.done:
        inc     word [fx_v + 4]
        jmp     .unit
.ret:
        ret

; ---------------------------------------------------------------------------
; Spiral: 1000 blocks of 8 x 8 (40 x 25) in rings from the outside in, each
; ring clockwise from its top left block; five blocks a unit.  U: that
; order, L: mirrored left to right, D: U backwards, R: L backwards.

spiral_init:
        mov     al, [fx_d1]
        call    dir4
        mov     [fx_v], al
        mov     word [fx_n], 200
        mov     word [fx_to], spiral_to
        ret

spiral_to:
        imul    ax, ax, 5
        mov     [fx_v + 2], ax          ; block
        imul    bx, bx, 5
        mov     [fx_v + 4], bx          ; end
.block:
        mov     ax, [fx_v + 2]
        cmp     ax, [fx_v + 4]
        jae     .ret
        mov     cl, [fx_v]
        cmp     cl, 'D'
        je      .back
        cmp     cl, 'R'
        jne     .fwd
.back:
        neg     ax
        add     ax, 999
.fwd:
        call    spiral_block
        cmp     cl, 'L'
        je      .mir
        cmp     cl, 'R'
        jne     .put
.mir:
        neg     ax
        add     ax, 39
.put:
        shl     ax, 3
        mov     cx, ax
        add     ax, 8
        xchg    ax, dx                  ; dx = column behind it, ax = block row
        shl     ax, 3
        mov     bx, ax
        add     bx, 8
        call    fx_rect
        inc     word [fx_v + 2]
        jmp     .block
.ret:
        ret

; AX = q, 0 to 999 -> block (AX, DX) of the inward clockwise order; keeps CL
spiral_block:
        push    cx
        xor     cx, cx                  ; ring
.ring:
        mov     bx, 40
        sub     bx, cx
        sub     bx, cx                  ; width
        mov     dx, 25
        sub     dx, cx
        sub     dx, cx                  ; height
        mov     si, bx
        cmp     dx, 1
        je      .c
        add     si, dx
        add     si, si
        sub     si, 4                   ; blocks in the ring
.c:
        cmp     ax, si
        jb      .in
        sub     ax, si
        inc     cx
        jmp     .ring
.in:
        cmp     ax, bx
        jae     .right
        add     ax, cx                  ; top: (r + q, r)
        mov     dx, cx
        jmp     .ret
.right:
        sub     ax, bx
        dec     dx                      ; h - 1
        cmp     ax, dx
        jae     .bottom
        inc     ax                      ; right: (r + w - 1, r + 1 + q)
        add     ax, cx
        mov     dx, ax
        lea     ax, [bx - 1]
        add     ax, cx
        jmp     .ret
.bottom:
        sub     ax, dx
        dec     bx                      ; w - 1
        cmp     ax, bx
        jae     .left
        neg     ax                      ; bottom: (r + w - 2 - q, r + h - 1)
        add     ax, bx
        dec     ax
        add     ax, cx
        add     dx, cx
        jmp     .ret
.left:
        sub     ax, bx                  ; left: (r, r + h - 2 - q)
        neg     ax
        add     ax, dx
        dec     ax
        add     ax, cx
        mov     dx, ax
        mov     ax, cx
.ret:
        pop     cx
        ret
