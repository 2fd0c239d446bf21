; ---------------------------------------------------------------------------
; fx.asm - the frame-buffer picture fades: the effect table, a fade's
; progress, and the writers the effects share
;
; A fade-in copies pixels of the incoming picture (fx_src) into the
; background (bgseg, the canvas) and onto the screen; a fade-out turns the
; background into the backdrop colour `fill`, or moves it.  An effect
; works in units (rows, columns, pixels, steps of a movement); a move does
; `grain` of them.  Every writer leaves the band's rectangle of the screen
; alone (the band is composed from the background and copied there in the
; same frame) and marks the band for composing.

section bss
fx_id           resb 1                  ; effect, numbered as in the fade-in table
fx_out          resb 1                  ; 0: fade-in, 1: fade-out
fx_d1           resb 1                  ; direction characters, upper case
fx_d2           resb 1
        alignb  2
fx_grain        resw 1
fx_u            resw 1                  ; units done
fx_n            resw 1                  ; units in all
fx_to           resw 1                  ; the effect's step: units AX .. BX - 1
fx_src          resw 1                  ; the picture a fade-in copies from
bandlo          resw 1                  ; band rows on the screen: offsets
bandhi          resw 1
winall          resb 1                  ; 1: the window spans the screen's width
        alignb  2
fx_v            resw 8                  ; the effect's own state
fx_ease         resw 216                ; the easing table e(m, M), m = 0 .. M
fx_eased        resb 1                  ; 1: the units themselves eased
        alignb  2
fx_seed         resd 1                  ; the fades' random generator
section text

; fade-out numbers -> effect numbers of the fade-in table (no Drip, no Sand)
fx_outid        db      2, 3, 4, 6, 7, 9, 10, 11, 12, 13

; initialisers by effect number 2 .. 13: set fx_n and fx_to
fx_inits        dw      blind_init, crush_init, diag_init, drip_init
                dw      explode_init, rand_init, sand_init, slide_init
                dw      spiral_init, split_init, weave_init, wipe_init

; AL = effect number, AH = 1 for a fade-out, BL = grain (0 counts as 1),
; CX = the two direction characters (CL first)
fx_begin:
        mov     [fx_id], al
        mov     [fx_out], ah
        and     cx, 0DFDFh
        mov     [fx_d1], cx
        movzx   bx, bl
        test    bx, bx
        jnz     .g
        inc     bx
.g:
        mov     [fx_grain], bx
        mov     word [fx_u], 0
        mov     byte [fx_eased], 0
        mov     dword [fx_seed], 1
        mov     ax, [curseg]
        mov     [fx_src], ax
        push    ds
        pop     es
        mov     di, fx_v
        mov     cx, 8
        xor     ax, ax
        rep     stosw
        movzx   bx, byte [fx_id]
        add     bx, bx
        jmp     [fx_inits + bx - 4]

; One move: the next `grain` units.  CF set when the fade is over.
fx_move:
        call    band_rows
        mov     ax, [fx_u]
        mov     bx, ax
        add     bx, [fx_grain]
        jc      .last
        cmp     bx, [fx_n]
        jb      .go
.last:
        mov     bx, [fx_n]
.go:
        mov     [fx_u], bx
        cmp     byte [fx_eased], 0
        je      .to
        mov     dx, [fx_n]              ; units E(u) .. E(v) - 1
        call    ease_of
        xchg    ax, bx
        mov     dx, [fx_n]
        call    ease_of
        xchg    ax, bx
.to:
        call    [fx_to]
        mov     ax, [fx_u]
        cmp     ax, [fx_n]
        cmc
        ret

; the screen offsets of the band's rows (none without a scroller)
band_rows:
        xor     ax, ax
        xor     dx, dx
        cmp     byte [showtext], 0
        je      .s
        mov     ax, [bnd_top]
        imul    ax, ax, 320
        mov     dx, [bnd_h]
        imul    dx, dx, 320
        add     dx, ax
.s:
        mov     [bandlo], ax
        mov     [bandhi], dx
        ; the window as wide as the screen: the band's rows are all its
        xor     al, al
        cmp     word [xs], 0
        jne     .w
        cmp     word [xlim], 320
        sete    al
.w:     mov     [winall], al
        ret

; Rows AX .. BX - 1, columns CX .. DX - 1 of the background take the
; incoming picture's pixels (fade-in) or the backdrop colour (fade-out),
; and so does the screen.
fx_rect:
        cmp     ax, bx
        jae     .ret
        cmp     cx, dx
        jae     .ret
        push    bp
        mov     bp, bx
        sub     dx, cx                  ; width
.row:
        push    ax
        push    cx
        push    dx
        imul    di, ax, 320
        add     di, cx
        mov     cx, dx
        call    fx_span
        pop     dx
        pop     cx
        pop     ax
        inc     ax
        cmp     ax, bp
        jb      .row
        pop     bp
.ret:
        ret

; CX pixels from screen offset DI: background from the source, then the
; screen from the background
fx_span:
        push    di
        push    cx
        mov     es, [bgseg]
        cmp     byte [fx_out], 0
        jne     .fill
        push    ds
        mov     si, di
        mov     ds, [fx_src]
        call    copyspan
        pop     ds
        jmp     .screen
.fill:
        mov     al, [fill]
        rep     stosb
.screen:
        pop     cx
        pop     di
        ; fall through

; CX pixels from screen offset DI, background to screen, outside the band
fx_show:
        mov     ax, 0A000h
        mov     es, ax
        cmp     di, [bandlo]
        jb      .all
        cmp     di, [bandhi]
        jae     .all
        mov     byte [banddirty], 1
        cmp     byte [winall], 0
        jne     .ret
        ; in the band's rows: only the parts left and right of the window
        mov     ax, di
        sub     ax, [bandlo]
        xor     dx, dx
        mov     bx, 320
        div     bx                      ; dx = column
        mov     bx, dx
        add     bx, cx                  ; end column
        mov     ax, [xs]
        cmp     dx, ax
        jae     .right
        ; left part: columns dx .. min(end, xs) - 1
        push    bx
        cmp     bx, ax
        jbe     .l
        mov     bx, ax
.l:
        push    di
        mov     cx, bx
        sub     cx, dx
        call    .copy
        pop     di
        pop     bx
.right:
        mov     ax, [xlim]
        cmp     bx, ax
        jbe     .ret
        ; right part: columns max(dx, xlim) .. end - 1
        cmp     dx, ax
        jae     .r
        add     di, ax
        sub     di, dx
        mov     dx, ax
.r:
        mov     cx, bx
        sub     cx, dx
.all:
.copy:
        push    ds
        mov     si, di
        mov     ds, [bgseg]
        call    copyspan
        pop     ds
.ret:
        ret

; CX bytes DS:SI -> ES:DI, four at a time
copyspan:
        mov     ax, cx
        shr     cx, 2
        rep     movsd
        mov     cx, ax
        and     cx, 3
        rep     movsb
        ret

; One pixel at screen offset DI takes AL, in the background and (outside
; the band's rectangle) on the screen.
fx_pixel:
        mov     es, [bgseg]
        mov     [es:di], al
        cmp     di, [bandlo]
        jb      .scr
        cmp     di, [bandhi]
        jae     .scr
        call    outwin
        jnc     .ret
.scr:
        push    0A000h
        pop     es
        mov     [es:di], al
.ret:
        ret

; DI in the band's rows: marks the band for composing; CF set when DI is
; outside the scroller's window (the screen is the caller's there)
outwin:
        mov     byte [banddirty], 1
        cmp     byte [winall], 0
        je      .cut
        clc
        ret
.cut:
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

; the source pixel of a fade at screen offset DI -> AL
fx_srcpix:
        cmp     byte [fx_out], 0
        jne     .f
        push    es
        mov     es, [fx_src]
        mov     al, [es:di]
        pop     es
        ret
.f:
        mov     al, [fill]
        ret

; fx_ease = e(m, M) = floor(4096 m m (3M - 2m) / M^3) for m = 0 .. CX = M
; (M at most 215): 0 to 4096 along 3x^2 - 2x^3, slow at both ends
ease_table:
        pushad
        movzx   ecx, cx
        mov     edi, ecx
        imul    edi, ecx
        imul    edi, ecx                ; M^3
        xor     ebx, ebx
.m:     lea     eax, [ecx * 2 + ecx]
        sub     eax, ebx
        sub     eax, ebx
        imul    eax, ebx
        imul    eax, ebx                ; m m (3M - 2m), at most M^3
        mov     edx, 4096
        mul     edx
        div     edi
        mov     [fx_ease + ebx * 2], ax
        inc     ebx
        cmp     ebx, ecx
        jbe     .m
        popad
        ret

; AX = m, DX = a distance D -> AX = floor(D e(m, M) / 4096), how far an eased
; motion of D has gone after m of its M steps (DX is lost)
ease_of:
        push    bx
        mov     bx, ax
        add     bx, bx
        mov     ax, [fx_ease + bx]
        mul     dx
        shrd    ax, dx, 12
        pop     bx
        ret

; AX = the next number, 0 to 32767, of the fades' generator: the seed (1 at
; the start of every fade) becomes seed * 1103515245 + 12345 (32 bits) and
; AX is its bits 16 to 30
fx_rand:
        push    edx
        mov     eax, [fx_seed]
        imul    eax, eax, 1103515245
        add     eax, 12345
        mov     [fx_seed], eax
        shr     eax, 16
        and     ax, 7FFFh
        pop     edx
        ret
