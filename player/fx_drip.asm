; ---------------------------------------------------------------------------
; fx_drip.asm - Drip: the picture runs down the screen like paint
;
; 80 drips four columns wide, each with its own time T (100 to 200 steps;
; L, R slant them across the screen); after k steps a drip's end is at
; min(206, 206 k / T).  Behind its last six pixels (the drop, in the
; colour of the pixel above it) a drip is the picture.

section bss
dp_t            resb 80                 ; each drip's time
        alignb  2
dp_u            resw 1
dp_v            resw 1
section text

; the drip's rows onto the screen, all of them
%macro dp_screen 0
        mov     [gs:di], eax
%endmacro

; ... but for those under the band
%macro dp_band 0
        cmp     di, [bandlo]
        jb      %%s
        cmp     di, [bandhi]
        jb      %%n
%%s:    mov     [gs:di], eax
%%n:
%endmacro

; the picture's rows BX .. AX - 1 and the drop's AX .. CX - 1 of the drip
; at column DX (the drop's colour from FS at the offset on the stack), %1
; the screen's writer
%macro dp_rows 1
        pop     si
        sub     cx, ax
        push    cx
        mov     cx, ax
        sub     cx, bx
        imul    di, bx, 320
        add     di, dx
        mov     eax, [fs:si]            ; the drop's colour
        jcxz    %%d
        push    eax
%%p:    mov     eax, [fs:di]
        mov     [es:di], eax
        %1
        add     di, 320
        loop    %%p
        pop     eax
%%d:    pop     cx
        jcxz    %%e
%%q:    mov     [es:di], eax
        %1
        add     di, 320
        loop    %%q
%%e:
%endmacro

drip_init:
        mov     word [fx_n], 200
        mov     word [fx_to], drip_to
        mov     bl, [fx_d1]
        xor     si, si
.t:     call    fx_rand
        xor     dx, dx
        mov     cx, 101                 ; D and the rest: 100 + r mod 101
        cmp     bl, 'L'
        je      .s
        cmp     bl, 'R'
        jne     .p
.s:     mov     cl, 51                  ; L, R: 100 + r mod 51 + 5 i / 8, i
        div     cx                      ; counted from the left (R) or the
        mov     ax, si                  ; right (L)
        cmp     bl, 'R'
        je      .r
        neg     ax
        add     ax, 79
.r:     imul    ax, ax, 5
        shr     ax, 3
        add     ax, dx
        xor     dx, dx
        mov     cx, 256                 ; (so the division below keeps it)
.p:     div     cx
        add     dl, 100
        mov     [dp_t + si], dl
        inc     si
        cmp     si, 80
        jb      .t
        ret

; units AX .. BX - 1
drip_to:
        mov     [dp_u], ax
        mov     [dp_v], bx
        mov     es, [bgseg]
        push    0A000h
        pop     gs
        mov     fs, [fx_src]
        xor     bp, bp                  ; drip
.drip:  mov     ax, [dp_u]
        call    .end
        mov     bx, ax                  ; f0
        mov     ax, [dp_v]
        call    .end                    ; f1
        cmp     ax, bx
        je      .next
        ; rows lo = max(0, f0 - 6) .. mid = f1 - 6 the picture, mid .. hi =
        ; min(200, f1) the drop, in the colour at row max(f1 - 7, 0)
        mov     si, ax
        sub     si, 7
        jge     .c
        xor     si, si
.c:     mov     dx, bp
        shl     dx, 2                   ; the drip's first column
        imul    si, si, 320
        add     si, dx
        push    si
        sub     bx, 6
        jge     .l
        xor     bx, bx
.l:     mov     cx, ax
        sub     ax, 6
        cmp     ax, bx
        jge     .m
        mov     ax, bx
.m:     cmp     cx, 200
        jbe     .h
        mov     cx, 200
.h:     cmp     ax, cx
        jbe     .k
        mov     ax, cx
.k:     ; rows BX .. AX - 1 the picture, AX .. CX - 1 the drop; clear of the
        ; band's rows, or in a window as wide as the screen, straight to the
        ; background and the screen
        imul    di, cx, 320
        cmp     di, [bandlo]
        jbe     .fast
        imul    di, bx, 320
        cmp     di, [bandhi]
        jae     .fast
        cmp     byte [winall], 0
        je      .slow
        mov     byte [banddirty], 1
        dp_rows dp_band
        jmp     .next
.fast:  dp_rows dp_screen
        jmp     .next
.slow:  push    cx
        push    ax
        push    dx
        sub     ax, bx
        xchg    ax, cx
        imul    di, bx, 320
        add     di, dx
        mov     si, di
        jcxz    .drop
        mov     bx, 1
        call    mv_col4
.drop:  pop     dx
        pop     ax
        pop     cx
        pop     si
        sub     cx, ax
        jz      .next
        imul    di, ax, 320
        add     di, dx
        mov     eax, [fs:si]
        xor     bx, bx
        call    mv_col4
.next:  inc     bp
        cmp     bp, 80
        jb      .drip
        ret
; the end of drip BP after AX steps
.end:   movzx   cx, byte [dp_t + bp]
        cmp     ax, cx
        jae     .e
        mov     dx, 206
        mul     dx
        div     cx
        ret
.e:     mov     ax, 206
        ret
