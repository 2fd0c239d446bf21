; ---------------------------------------------------------------------------
; fx_reveal.asm - effects that give every pixel its final value once, in an
; order of their own: Blind, Diagonal, Random, Spiral (docs/player.md
; gives each order exactly)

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
; counted from the starting corner, unit k is the diagonals
; x' + y' = 3k .. 3k + 2.  fx_v: 1 when y' = 199 - y (U), fx_v + 1: 1
; when x' = 319 - x (L), fx_v + 2: from one pixel of a diagonal to the
; next (y' + 1, x' - 1).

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
        call    dir_index
        mov     bl, al
        jnc     .d2
        mov     bl, [fx_out]            ; the default, U in (0), D out (2),
        add     bl, bl                  ; whatever the second
        jmp     .one
.d2:
        mov     al, [fx_d2]
        call    dir_index
        jc      .one
        mov     bh, al
        xor     al, bl
        test    al, 1
        jnz     .pair
.one:
        mov     bh, bl                  ; the next counter-clockwise
        inc     bh
        and     bh, 3
.pair:
        test    bl, 1
        jz      .v
        xchg    bl, bh                  ; bl: U (0) or D (2), bh: L (1) or R (3)
.v:
        mov     ax, 320 - 1
        test    bl, bl
        jnz     .h
        mov     byte [fx_v], 1
        mov     ax, -320 - 1
.h:
        cmp     bh, 1
        jne     .n
        mov     byte [fx_v + 1], 1
        inc     ax
        inc     ax
.n:
        mov     [fx_v + 2], ax
        mov     word [fx_n], 173
        mov     word [fx_to], diag_to
        ret

; AL into the background at DI and, outside the band's window, onto the
; screen (GS)
%macro put_al 0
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
%endmacro

diag_to:
        imul    si, ax, 3               ; diagonal x' + y'
        imul    bx, bx, 3
        mov     [fx_v + 4], bx          ; end
        call    fx_segs
        mov     bp, [fx_v + 2]
.diag:
        cmp     si, [fx_v + 4]
        jae     .ret
        ; y' from max(0, c - 319) to min(199, c)
        mov     ax, si
        sub     ax, 319
        jge     .y0
        xor     ax, ax
.y0:
        mov     cx, si
        cmp     cx, 199
        jbe     .y1
        mov     cx, 199
.y1:
        sub     cx, ax
        inc     cx                      ; pixels
        mov     dx, si
        sub     dx, ax                  ; x' of the first
        cmp     byte [fx_v], 0
        je      .a
        neg     ax
        add     ax, 199
.a:
        cmp     byte [fx_v + 1], 0
        je      .b
        neg     dx
        add     dx, 319
.b:
        imul    di, ax, 320
        add     di, dx
.px:
        mov     al, [fill]
        cmp     byte [fx_out], 0
        jne     .w
        mov     al, [fs:di]
.w:
        put_al
        add     di, bp
        loop    .px
        inc     si
        jmp     .diag
.ret:
        ret

; ---------------------------------------------------------------------------
; Random: 500 cells of 16 x 8 pixels run through one shuffled order of a
; cell's 128 pixels, each from its own shift; the cells are in bands (rows
; of cells for U, D, columns for L, R) that start 4 units apart.

section bss
rnd_ofs         resw 256                ; a cell's pixels in order, as offsets, twice
rnd_shift       resb 500                ; each cell's start in that order, band by band
rnd_onext       resw 1                  ; offset from one cell of a band to the next
section text

; per pair of directions: bands, offset from one band to the next, cells
; in a band, offset from one cell of a band to the next
RB_N            equ     0
RB_OSTEP        equ     2
RB_CELLS        equ     4
RB_ONEXT        equ     6
rnd_rows        dw      25, 2560, 20, 16
rnd_cols        dw      20, 16, 25, 2560

; The direction (fx_d1, or the fade's default) into fx_v, and into
; fx_v + 2 and SI its parameters: the 8 bytes at SI for U and D, the 8
; behind them for L and R.
fx_dirparams:
        mov     al, [fx_d1]
        call    dir4
        mov     [fx_v], al
        cmp     al, 'L'
        je      .c
        cmp     al, 'R'
        jne     .r
.c:
        add     si, 8
.r:
        mov     [fx_v + 2], si
        ret

rand_init:
        mov     si, rnd_rows
        call    fx_dirparams
        mov     ax, [si + RB_ONEXT]
        mov     [rnd_onext], ax
        mov     ax, [si + RB_N]
        dec     ax
        shl     ax, 2
        add     ax, 128
        mov     [fx_n], ax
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
        ; twice, so that a start plus a step needs no wrapping
        push    ds
        pop     es
        mov     si, rnd_ofs
        mov     di, rnd_ofs + 256
        mov     cx, 64
        rep     movsd
        mov     word [fx_to], rand_to
        ret

; CX cells of a band from SI (shift) and BP (offset), each its pixel of
; step DL: %1 how AL takes the pixel at DI, %2 the writing
%macro rnd_loop 2
        jcxz    %%r
%%c:
        movzx   bx, byte [si]
        add     bl, dl
        add     bx, bx
        mov     di, [rnd_ofs + bx]
        add     di, bp
        %1
        %2
        inc     si
        add     bp, [rnd_onext]
        loop    %%c
%%r:
        ret
%endmacro

%macro put_fast 0
        mov     [es:di], al
        mov     [gs:di], al
%endmacro

; the loops for cells clear of the band's rows, and for the others
rnd_fast_in:
        rnd_loop {mov al, [fs:di]}, put_fast
rnd_fast_out:
        rnd_loop {mov al, [fill]}, put_fast
rnd_band:
        rnd_loop {}, {call fx_put}

; fx_v: direction, parameters, unit, end, the loop for cells clear of the
; band, the rows of cells the band crosses (from, to)
rand_to:
        mov     [fx_v + 4], ax
        mov     [fx_v + 6], bx
        call    fx_segs
        mov     cx, 2560
        mov     ax, [bandlo]
        xor     dx, dx
        div     cx
        mov     [fx_v + 12], ax
        mov     ax, [bandhi]
        cmp     ax, [bandlo]
        je      .nb
        dec     ax
        xor     dx, dx
        div     cx
        inc     ax
.nb:
        mov     [fx_v + 14], ax
        mov     word [fx_v + 8], rnd_fast_in
        cmp     byte [fx_out], 0
        je      .unit
        mov     word [fx_v + 8], rnd_fast_out
.unit:
        mov     ax, [fx_v + 4]
        cmp     ax, [fx_v + 6]
        jae     .ret
        ; a band starts: its shifts
        mov     bx, [fx_v + 2]
        test    al, 3
        jnz     .go
        shr     ax, 2
        cmp     ax, [bx + RB_N]
        jae     .go
        mov     cx, [bx + RB_CELLS]
        mov     di, ax
        imul    di, cx
        add     di, rnd_shift
.sh:
        call    fx_rand
        and     al, 127
        mov     [di], al
        inc     di
        loop    .sh
.go:
        xor     cx, cx                  ; band
.band:
        mov     bx, [fx_v + 2]
        mov     dx, [fx_v + 4]
        mov     ax, cx
        shl     ax, 2
        sub     dx, ax                  ; the band's step
        jl      .done                   ; the bands further on have not started
        cmp     dx, 127
        ja      .nextb
        push    cx
        mov     si, cx
        imul    si, [bx + RB_CELLS]
        add     si, rnd_shift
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
        mov     bp, ax
        imul    bp, [bx + RB_OSTEP]
        ; the band's cells cx .. di - 1 are in the band's rows
        mov     cx, [fx_v + 12]
        mov     di, [fx_v + 14]
        cmp     bx, rnd_rows
        jne     .split
        cmp     ax, cx                  ; a row of cells: all or none
        jb      .none
        cmp     ax, di
        jae     .none
        xor     cx, cx
        mov     di, 20
        jmp     .split
.none:
        xor     cx, cx
        xor     di, di
.split:
        push    di
        sub     di, cx
        push    di
        call    [fx_v + 8]
        pop     cx
        call    rnd_band
        pop     cx
        mov     bx, [fx_v + 2]
        neg     cx
        add     cx, [bx + RB_CELLS]
        call    [fx_v + 8]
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
