; ---------------------------------------------------------------------------
; fx_weave.asm - Weave: strips of 8 rows (U, D) or 8 columns (L, R) slide
; in from opposite sides, every other strip from the other side, one strip
; after another; the fade-out slides what is there out the way they came.
;
; fx_v: direction, parameters, units done before and after the move, the
; strip, how far it had moved and moves to (pixels or rows).

section bss
fill8           resb 8                  ; backdrop pixels for the vertical strips
section text

WV_COUNT        equ     0               ; strips
WV_GAP          equ     2               ; units between the starts of two strips
WV_STEPS        equ     4               ; units of a strip's slide
WV_STEP         equ     6               ; pixels (rows) a unit
wv_rowp         dw      25, 6, 40, 8
wv_colp         dw      40, 5, 20, 10

weave_init:
        mov     si, wv_rowp
        call    fx_dirparams
        mov     ax, [si + WV_COUNT]
        dec     ax
        imul    ax, [si + WV_GAP]
        add     ax, [si + WV_STEPS]
        mov     [fx_n], ax              ; 184 (U, D), 215 (L, R)
        mov     cx, [si + WV_STEPS]     ; a strip's slide, eased
        call    ease_table
        mov     al, [fill]
        mov     ah, al
        push    ds
        pop     es
        mov     di, fill8
        mov     cx, 4
        rep     stosw
        mov     word [fx_to], weave_to
        ret

weave_to:
        mov     [fx_v + 4], ax
        mov     [fx_v + 6], bx
        mov     word [fx_v + 8], 0
.strip:
        mov     bx, [fx_v + 2]
        mov     ax, [fx_v + 8]
        cmp     byte [fx_v], 'U'        ; U, L: the last strip first
        je      .m
        cmp     byte [fx_v], 'L'
        jne     .f
.m:
        neg     ax
        add     ax, [bx + WV_COUNT]
        dec     ax
.f:
        imul    ax, [bx + WV_GAP]
        mov     cx, ax                  ; the strip's first unit
        mov     ax, [fx_v + 4]
        call    wv_stage
        mov     [fx_v + 10], ax
        mov     ax, [fx_v + 6]
        call    wv_stage
        mov     [fx_v + 12], ax
        cmp     ax, [fx_v + 10]
        je      .next
        cmp     bx, wv_rowp
        jne     .cols
        call    wv_rows
        jmp     .next
.cols:
        call    wv_cols
.next:
        inc     word [fx_v + 8]
        mov     bx, [fx_v + 2]
        mov     ax, [fx_v + 8]
        cmp     ax, [bx + WV_COUNT]
        jb      .strip
        ret

; AX = units done, CX = the strip's first unit, BX = parameters -> AX =
; how far the strip has moved
wv_stage:
        sub     ax, cx
        jge     .a
        xor     ax, ax
.a:
        cmp     ax, [bx + WV_STEPS]
        jle     .b
        mov     ax, [bx + WV_STEPS]
.b:
        push    dx
        mov     dx, [bx + WV_STEPS]
        imul    dx, [bx + WV_STEP]
        call    ease_of
        pop     dx
        ret

; the 8 rows of horizontal strip [fx_v + 8]
wv_rows:
        imul    bp, [fx_v + 8], 8 * 320
        mov     cx, 8
.row:
        push    cx
        call    wv_row
        pop     cx
        add     bp, 320
        loop    .row
        ret

; row offset BP: even strips move at the left, odd ones at the right
wv_row:
        mov     cx, [fx_v + 12]         ; d1: how far it moves to
        mov     si, bp
        mov     di, bp
        cmp     byte [fx_out], 0
        jne     .out
        ; fade-in: d1 pixels, the picture's last ones at the left (from the
        ; left) or its first ones at the right (from the right)
        mov     ax, 320
        sub     ax, cx
        test    byte [fx_v + 8], 1
        jnz     .inr
        add     si, ax
        jmp     .in
.inr:
        add     di, ax
.in:
        push    di
        push    cx
        mov     es, [bgseg]
        push    ds
        mov     ds, [fx_src]
        call    copyspan
        pop     ds
        pop     cx
        pop     di
        jmp     fx_show
.out:
        ; fade-out: what is left of the row (c = 320 - d1 pixels) moves on
        ; by e = d1 - d0, and the e pixels it leaves take the backdrop
        mov     ax, [fx_v + 10]         ; d0
        mov     dx, cx
        sub     dx, ax                  ; e
        neg     cx
        add     cx, 320                 ; c
        mov     es, [bgseg]
        mov     bl, [fill]
        test    byte [fx_v + 8], 1
        push    ds
        push    es
        pop     ds
        jnz     .outr
        add     si, dx                  ; to the left: from R + e to R
        push    ax
        call    copyspan
        pop     ax
        mov     cx, dx
        xchg    ax, bx
        rep     stosb                   ; at R + c
        pop     ds
        mov     di, bp
        mov     cx, 320
        sub     cx, bx                  ; show R .. R + 320 - d0
        jmp     fx_show
.outr:
        add     si, 319                 ; to the right: backwards, from the end
        sub     si, dx
        add     di, 319
        std
        push    cx
        and     cx, 3
        rep     movsb                   ; the last c mod 4, then dwords
        pop     cx
        shr     cx, 2
        sub     si, 3
        sub     di, 3
        rep     movsd
        cld
        mov     di, bp
        add     di, ax                  ; R + d0
        mov     cx, dx
        mov     al, bl
        push    di
        rep     stosb
        pop     di
        pop     ds
        mov     cx, 320
        sub     cx, [fx_v + 10]         ; show R + d0 .. R + 319
        jmp     fx_show

; vertical strip [fx_v + 8]: even strips move at the top, odd ones at the
; bottom
wv_cols:
        mov     di, [fx_v + 8]
        shl     di, 3                   ; column X
        ; in the band's rows the strip is outside the scroller's window (0),
        ; inside it (1) or across its edge (2)
        xor     ax, ax
        lea     bx, [di + 8]
        cmp     bx, [xs]
        jbe     .mode
        cmp     di, [xlim]
        jae     .mode
        inc     ax
        cmp     di, [xs]
        jb      .edge
        cmp     bx, [xlim]
        jbe     .mode
.edge:
        inc     ax
.mode:
        mov     [fx_v + 14], al
        mov     ax, [fx_v + 12]         ; d1
        mov     bx, 320
        mov     dx, 320
        mov     es, [bgseg]
        push    0A000h
        pop     gs
        cmp     byte [fx_out], 0
        jne     .out
        ; fade-in: d1 rows, the picture's last ones at the top (from the
        ; top) or its first ones at the bottom (from the bottom)
        mov     fs, [fx_src]
        mov     cx, ax
        mov     si, di
        mov     ax, 200
        sub     ax, cx
        imul    ax, ax, 320
        test    byte [fx_v + 8], 1
        jnz     .inb
        add     si, ax
        jmp     wv_vcopy
.inb:
        add     di, ax
        jmp     wv_vcopy
.out:
        ; fade-out: the c = 200 - d1 rows left move on by e = d1 - d0, the
        ; e rows they leave take the backdrop
        mov     fs, [bgseg]
        mov     cx, 200
        sub     cx, ax                  ; c
        sub     ax, [fx_v + 10]         ; e
        imul    bp, ax, 320
        test    byte [fx_v + 8], 1
        jnz     .outb
        mov     si, di                  ; up: from row e to row 0
        add     si, bp
        push    ax
        call    wv_vcopy
        pop     cx
        jmp     .fill                   ; at row c
.outb:
        add     di, 199 * 320           ; down: from the bottom row up
        mov     si, di
        sub     si, bp
        neg     bx
        neg     dx
        push    ax
        call    wv_vcopy
        pop     cx
        imul    di, [fx_v + 10], 320    ; rows d0 .. d1 - 1
        mov     ax, [fx_v + 8]
        shl     ax, 3
        add     di, ax
        mov     dx, 320
.fill:
        push    ds
        pop     fs
        mov     si, fill8
        xor     bx, bx
        ; fall through

; CX rows of 8 pixels from FS:SI (SI moving by BX) into the background at
; DI (moving by DX) and onto the screen outside the band's window (its
; rows as [fx_v + 14] says).  ES = background, GS = screen.
wv_vcopy:
        jcxz    .ret
.r:
        mov     eax, [fs:si]
        mov     ebp, [fs:si + 4]
        mov     [es:di], eax
        mov     [es:di + 4], ebp
        cmp     di, [bandlo]
        jb      .s
        cmp     di, [bandhi]
        jae     .s
        mov     byte [banddirty], 1
        cmp     byte [fx_v + 14], 1
        jb      .s
        je      .n
        pusha
        mov     cx, 8
        call    fx_show
        popa
        mov     es, [bgseg]
        jmp     .n
.s:
        mov     [gs:di], eax
        mov     [gs:di + 4], ebp
.n:
        add     si, bx
        add     di, dx
        loop    .r
.ret:
        ret
