; ---------------------------------------------------------------------------
; fx_slide.asm - Slide and Split: strips that slide, one after another
;
; Twenty strips (10 rows each for L and R, 16 columns each for U and D)
; start 10 units apart and take 20 steps.  A strip is one segment along
; its length (Slide) or two halves (Split); a segment's picture is
; displaced towards one of its ends by a shift that grows by a twentieth of
; the segment a step (fade-out) or shrinks to 0 (fade-in).  The fade-out
; moves the pixels in place; what is uncovered becomes backdrop.

section bss
sl_horiz        resb 1                  ; 1: strips of rows (L, R)
sl_nseg         resb 1
        alignb  2
sl_seg          resw 8                  ; per segment: first, length, sign (+1:
                                        ;   towards its far end), a step
sl_base         resw 1                  ; the strip's first pixel
sl_u            resw 1
sl_v            resw 1
sl_s1           resw 1                  ; the segment's shift before and after
sl_s2           resw 1
section text

slide_init:
        call    sl_dir
        mov     byte [sl_nseg], 1
        mov     dx, 1                   ; shifted the way the strips move when
        cmp     cl, 'R'                 ; going out, against it coming in
        je      .s
        cmp     cl, 'D'
        je      .s
        neg     dx
.s:     cmp     byte [fx_out], 0
        jne     sl_put
        neg     dx
        jmp     sl_put

split_init:
        call    sl_dir
        mov     byte [sl_nseg], 2
        shr     ax, 1                   ; two halves, shifted apart
        mov     dx, -1
        call    sl_put
        mov     si, ax
        neg     dx
        ; fall through

; segment BX: first SI, length AX, sign DX (and a step of AX / 20); BX goes
; on to the next
sl_put:
        mov     [bx], si
        mov     [bx + 2], ax
        mov     [bx + 4], dx
        push    ax
        mov     cl, 20
        div     cl
        cbw
        mov     [bx + 6], ax
        pop     ax
        add     bx, 8
        ret

; the direction -> CL; strips of rows or columns; AX = a strip's length
sl_dir:
        mov     cx, 20                  ; a strip's 20 steps, eased
        call    ease_table
        mov     word [fx_n], 210
        mov     word [fx_to], sl_to
        mov     bx, sl_seg
        xor     si, si
        mov     byte [sl_horiz], 0
        mov     al, [fx_d1]
        call    dir4
        mov     cl, al
        mov     ax, 200
        cmp     cl, 'L'
        je      .h
        cmp     cl, 'R'
        jne     .ret
.h:     inc     byte [sl_horiz]
        mov     ax, 320
.ret:   ret

; units AX .. BX - 1
sl_to:
        mov     [sl_u], ax
        mov     [sl_v], bx
        xor     bp, bp                  ; strip
.strip: imul    ax, bp, 3200            ; its first pixel: row 10k or column 16k
        cmp     byte [sl_horiz], 0
        jne     .b
        mov     ax, bp
        shl     ax, 4
.b:     mov     [sl_base], ax
        imul    cx, bp, 10              ; steps made: u - 10k within 0 .. 20
        mov     ax, [sl_u]
        call    .m
        mov     dx, ax
        mov     ax, [sl_v]
        call    .m
        cmp     ax, dx
        je      .next
        movzx   cx, byte [sl_nseg]
        mov     bx, sl_seg
.seg:   pusha
        push    ax
        mov     ax, dx
        call    .shift
        mov     [sl_s1], ax
        pop     ax
        call    .shift
        mov     [sl_s2], ax
        call    sl_move
        popa
        add     bx, 8
        loop    .seg
.next:  inc     bp
        cmp     bp, 20
        jb      .strip
        ret
.m:     sub     ax, cx
        jge     .m1
        xor     ax, ax
.m1:    cmp     ax, 20
        jbe     .m2
        mov     ax, 20
.m2:    ret
; AX steps -> the shift of segment BX: how far its eased slide has gone
; (along rows a multiple of 4), or the rest
.shift: mov     dx, [bx + 2]
        call    ease_of
        cmp     byte [sl_horiz], 0
        je      .v
        and     al, 0FCh
.v:     cmp     byte [fx_out], 0
        jne     .s
        neg     ax
        add     ax, [bx + 2]
.s:     ret

; segment BX of the strip from shift [sl_s1] to [sl_s2]
sl_move:
        push    bx
        ; what shows: L - s2 pixels at the end the picture is shifted to,
        ; from sign * (s2 - s) back (s = s1 in place, 0 from the picture)
        mov     cx, [bx + 2]
        sub     cx, [sl_s2]
        jz      .fill
        mov     ax, [bx]
        cmp     word [bx + 4], 0
        jl      .f
        add     ax, [sl_s2]
.f:     mov     dx, [sl_s2]
        cmp     byte [fx_out], 0
        je      .d
        sub     dx, [sl_s1]
.d:     imul    dx, [bx + 4]
        push    ax
        push    cx
        sub     ax, dx
        call    .rect
        mov     si, di
        pop     cx
        pop     ax
        call    .rect
        pusha
        push    ds
        mov     es, [bgseg]
        mov     ax, [fx_src]
        cmp     byte [fx_out], 0
        je      .src
        mov     ax, es
.src:   mov     ds, ax
        call    mv_rect
        pop     ds
        popa
        call    mv_show
.fill:  pop     bx
        cmp     byte [fx_out], 0
        je      .ret
        ; uncovered: first + s1 .. first + s2, or first + L - s2 .. first + L - s1
        mov     ax, [bx]
        mov     cx, [sl_s2]
        sub     cx, [sl_s1]
        cmp     word [bx + 4], 0
        jl      .e
        add     ax, [sl_s1]
        jmp     .r
.e:     add     ax, [bx + 2]
        sub     ax, [sl_s2]
.r:     call    .rect
        jmp     mv_fill
.ret:   ret
; positions AX .. AX + CX - 1 along the strip -> DI, BX rows of CX bytes
.rect:  mov     di, ax
        mov     bx, 10
        cmp     byte [sl_horiz], 0
        jne     .h
        imul    di, di, 320
        mov     bx, cx
        mov     cx, 16
.h:     add     di, [sl_base]
        ret
