; ---------------------------------------------------------------------------
; fx_sand.asm - Sand: grains fall in and pile up, row by row
;
; Grains of 4x4 pixels pile up from an edge (U: the bottom one) in rows of
; 80, each row's grains landing in a random order (a Fisher-Yates shuffle
; of one list kept from row to row).  Twenty grains start each step and
; fall at a constant acceleration: after s steps a grain is q q / 4 rows in
; from the edge it comes over, q = 8 (s - 1) + its phase (0 to 7), or at
; its place; all have landed within five steps.  A move takes the falling
; grains in turn, the earliest first: its old cell cleared, its pixels put
; at its new depth (a later grain is never where an earlier one went).

section bss
        alignb  2
sd_e            resw 1                  ; a row further in: 320 or -320
sd_base         resw 1                  ; the cell at depth 0, column 0
sd_gen          resw 1                  ; grains with a place so far
sd_gmax         resw 1                  ; grains started by the end of the move
sd_u            resw 1
sd_v            resw 1
sd_blk          resw 1                  ; the grains started with this unit
sd_gend         resw 1                  ; ... end before this grain
sd_l            resw 1                  ; their row of grains
sd_t            resw 1                  ; its depth
sd_q0           resw 1                  ; 8 (steps - 1) before the move
sd_q1           resw 1                  ; ... and after it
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
        mov     ax, [sd_u]              ; the grains that may still fall:
        sub     ax, 4                   ; those started with unit u - 4 on,
        jge     .b0                     ; twenty a unit
        xor     ax, ax
.b0:    mov     [sd_blk], ax
.blk:   mov     ax, [sd_blk]
        cmp     ax, [sd_v]
        jae     .pdone
        mov     dx, ax                  ; their row of grains, its depth
        shr     dx, 2
        mov     [sd_l], dx
        shl     dx, 2
        neg     dx
        add     dx, 196
        mov     [sd_t], dx
        mov     bx, [sd_u]              ; their steps before and after
        sub     bx, ax
        call    sd_q
        mov     [sd_q0], bx
        test    bx, bx
        js      .moving
        add     bx, bx                  ; even phase 0 had landed: all have
        mov     cx, [sd_dep + bx]
        cmp     cx, [sd_t]
        jae     .bnext
.moving:
        mov     bx, [sd_v]
        sub     bx, ax
        call    sd_q
        mov     [sd_q1], bx
        imul    bp, ax, 20
        lea     cx, [bp + 20]
        mov     [sd_gend], cx
.gr:    call    sd_grain
        inc     bp
        cmp     bp, [sd_gend]
        jb      .gr
.bnext: inc     word [sd_blk]
        jmp     .blk
.pdone: ret

; BX steps -> BX = 8 (min(BX, 5) - 1): q without the phase, negative
; before the start
sd_q:   cmp     bx, 5
        jle     .q
        mov     bx, 5
.q:     dec     bx
        shl     bx, 3
        ret

; grain BP, unless it had landed before the move: its old cell cleared,
; its pixels put at its new depth
sd_grain:
        movzx   si, byte [ds:sd_place + bp]
        mov     bx, si
        add     bx, [sd_l]
        and     bx, 7                   ; its phase
        shl     si, 2
        add     si, [sd_base]           ; its cell at depth 0
        mov     ax, [sd_q0]
        test    ax, ax
        js      .put                    ; not started before
        add     ax, bx
        call    .dep
        cmp     ax, [sd_t]
        je      .ret                    ; landed before
        imul    ax, [sd_e]
        add     ax, si
        mov     di, ax
        call    mv_filld
        push    bx
        push    si
        xor     bx, bx
        call    sd_cell
        pop     si
        pop     bx
.put:   mov     ax, [sd_q1]
        add     ax, bx
        call    .dep
        imul    ax, [sd_e]
        add     ax, si
        mov     di, ax
        mov     ax, [sd_t]
        imul    ax, [sd_e]
        add     si, ax
        mov     bx, 1
        jmp     sd_cell
.ret:   ret
; AX = q -> AX = min(T, q q / 4)
.dep:   mov     di, ax
        add     di, di
        mov     ax, [sd_dep + di]
        cmp     ax, [sd_t]
        jbe     .d
        mov     ax, [sd_t]
.d:     ret

sd_dep:
%assign q 0
%rep 40
        dw      q * q / 4
%assign q q + 1
%endrep

; the four rows of a cell: EAX (%1 = 0) or FS:SI's (%1 = 1) into the
; background (ES) and the screen (GS)
%macro sd_rows 1
%rep 4
%if %1
        mov     eax, [fs:si]
        add     si, 320
%endif
        mov     [es:di], eax
        mov     [gs:di], eax
        add     di, 320
%endrep
        ret
%endmacro

; The cell of 4 x 4 at screen offset DI: EAX in each row (BX = 0) or the
; rows of FS:SI (BX = 1), into the background and the screen but for the
; band's window
sd_cell:
        mov     cx, 4
        cmp     di, [bandhi]
        jae     .fast
        lea     dx, [di + 4 * 320]
        cmp     dx, [bandlo]
        jbe     .fast
        cmp     byte [winall], 0
        je      mv_col4
        mov     byte [banddirty], 1
.b:     test    bx, bx
        jz      .bw
        mov     eax, [fs:si]
        add     si, 320
.bw:    mov     [es:di], eax
        cmp     di, [bandlo]
        jb      .bs
        cmp     di, [bandhi]
        jb      .bn
.bs:    mov     [gs:di], eax
.bn:    add     di, 320
        loop    .b
        ret
.fast:  test    bx, bx
        jnz     .put
        sd_rows 0
.put:   sd_rows 1
