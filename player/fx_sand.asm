; ---------------------------------------------------------------------------
; fx_sand.asm - Sand: grains fall in and pile up, row by row
;
; Grains of 4x4 pixels pile up from an edge (U: the bottom one) in rows of
; 80, each row's grains landing in a random order (a Fisher-Yates shuffle
; of one list kept from row to row).  Twenty grains start each step; after
; s steps a grain is 12 s (s + 1) - 4 rows in from the edge it comes over,
; or at its place.  A move clears the cell where each falling grain was and
; puts the grain's pixels where it is.

section bss
        alignb  2
sd_e            resw 1                  ; a row further in: 320 or -320
sd_base         resw 1                  ; the cell at depth 0, column 0
sd_gen          resw 1                  ; grains with a place so far
sd_gmax         resw 1                  ; grains started by the end of the move
sd_u            resw 1
sd_v            resw 1
sd_g            resw 1
sd_t            resw 1                  ; the grain's depth at its place
sd_pl           resw 1                  ; its cell at depth 0
sd_list         resb 80
sd_place        resb 4000
section text

sand_init:
        mov     word [fx_n], 200
        mov     word [fx_to], sand_to
        mov     ax, 320                 ; U: from the top edge down
        xor     bx, bx
        cmp     byte [fx_d1], 'D'
        jne     .u
        neg     ax                      ; D: from the bottom edge up
        mov     bx, 196 * 320
.u:     mov     [sd_e], ax
        mov     [sd_base], bx
        xor     bx, bx
        mov     [sd_gen], bx
.li:    mov     [sd_list + bx], bl
        inc     bx
        cmp     bx, 80
        jb      .li
        ret

; units AX .. BX - 1
sand_to:
        mov     [sd_u], ax
        mov     [sd_v], bx
        imul    ax, bx, 20
        mov     [sd_gmax], ax
        ; places for the grains that start by then: the m-th of a row swaps
        ; list[m] with list[m + r mod (80 - m)] and takes list[m]
.gen:   mov     si, [sd_gen]
        cmp     si, [sd_gmax]
        jae     .go
        mov     ax, si
        mov     cl, 80
        div     cl
        movzx   di, ah
        call    fx_rand
        mov     cx, 80
        sub     cx, di
        xor     dx, dx
        div     cx
        mov     bx, dx
        add     bx, di
        mov     al, [sd_list + bx]
        xchg    al, [sd_list + di]
        mov     [sd_list + bx], al
        mov     al, [sd_list + di]
        mov     [sd_place + si], al
        inc     word [sd_gen]
        jmp     .gen
.go:    mov     es, [bgseg]
        push    0A000h
        pop     gs
        mov     fs, [fx_src]
        ; the grains that may still fall: from 20 (u - 4) on
        mov     ax, [sd_u]
        sub     ax, 4
        jge     .g0
        xor     ax, ax
.g0:    imul    ax, ax, 20
.g:     cmp     ax, [sd_gmax]
        jae     .ret
        mov     [sd_g], ax
        ; steps made before (BX) and after (CX) the move
        mov     cl, 20
        div     cl
        movzx   ax, al
        mov     bx, [sd_u]
        sub     bx, ax
        mov     cx, [sd_v]
        sub     cx, ax
        ; its depth at its place, its cell at depth 0
        mov     si, [sd_g]
        movzx   si, byte [sd_place + si]
        shl     si, 2
        mov     ax, [sd_g]
        mov     dl, 80
        div     dl
        add     si, [sd_base]
        mov     [sd_pl], si
        shl     al, 2
        neg     al
        add     al, 196
        movzx   ax, al
        mov     [sd_t], ax
        call    .cell
        mov     si, ax
        push    si
        cmp     bx, 1
        jl      .new
        mov     ax, bx
        call    .depth
        cmp     ax, [sd_t]
        je      .next                   ; landed before
        push    cx
        call    .cell
        mov     di, ax
        call    mv_filld
        mov     cx, 4
        xor     bx, bx
        call    mv_col4
        pop     cx
.new:   mov     ax, cx
        call    .depth
        call    .cell
        mov     di, ax
        pop     si
        push    si
        mov     cx, 4
        mov     bx, 1
        call    mv_col4
.next:  pop     si
        mov     ax, [sd_g]
        inc     ax
        jmp     .g
.ret:   ret
; AX = steps (at least 1) -> the depth, min(T, 12 s (s + 1) - 4)
.depth: cmp     ax, 4
        jbe     .d1
        mov     ax, 4
.d1:    mov     dx, ax
        inc     dx
        imul    ax, dx
        imul    ax, ax, 12
        sub     ax, 4
        cmp     ax, [sd_t]
        jbe     .d2
        mov     ax, [sd_t]
.d2:    ret
; depth AX -> the grain's cell there
.cell:  imul    ax, [sd_e]
        add     ax, [sd_pl]
        ret
