; ---------------------------------------------------------------------------
; tfx.asm - the text effects: how the scroller's letters are drawn while a
; text fade (numbers 2 to 13) runs
;
; A text effect lasts tn units, one a move; tu counts them.  While it runs
; `letter` points at tfx_letter, which draws each letter of the window by
; the effect's routine: AL = glyph, BX = window column without the fade,
; SI = the letter's index in the text; BX and SI are kept.

section bss
tfx_id          resb 1                  ; 2 .. 13
tfx_out         resb 1                  ; 0: fade-in, 1: fade-out
tfx_dir         resb 1                  ; direction character, upper case
        alignb  2
tu              resw 1                  ; units done
tn              resw 1                  ; units in all
tf_glyph        resb 1
        alignb  2
ts_g            resw 1                  ; Sand: a grain's rows
ts_o            resw 4                  ; the strips' first units
ts_omin         resw 1
ts_omax         resw 1
ts_l            resw 1                  ; grains in place in every strip
ts_c            resw 1                  ; strip
section text

tfx_routines    dw      tf_fall, tf_random, tf_weave, tf_drip, tf_explode
                dw      tf_rletters, tf_sand, tf_slide, tf_spiral, tf_split
                dw      tf_wrows, tf_wipe

tfx_units       db      60, 64, 32, 0, 48, 64, 0, 32, 64, 32, 32, 64

; 64 * sin(2 pi i / 64), rounded
tf_sin          db      0, 6, 12, 19, 24, 30, 36, 41, 45, 49, 53, 56, 59, 61, 63, 64
                db      64, 64, 63, 61, 59, 56, 53, 49, 45, 41, 36, 30, 24, 19, 12, 6
                db      0, -6, -12, -19, -24, -30, -36, -41, -45, -49, -53, -56, -59, -61, -63, -64
                db      -64, -64, -63, -61, -59, -56, -53, -49, -45, -41, -36, -30, -24, -19, -12, -6

; AL = effect number, AH = 1 for a fade-out, CL = direction character
tfx_begin:
        mov     [tfx_id], al
        mov     [tfx_out], ah
        and     cl, 0DFh
        mov     [tfx_dir], cl
        mov     word [tu], 0
        ; units: fixed, or (0 in the table) the cell height plus 14 (Drip)
        ; or 7 (Sand)
        movzx   bx, al
        movzx   bx, byte [tfx_units + bx - 2]
        test    bx, bx
        jnz     .set
        mov     bx, [fh]
        add     bx, 14
        cmp     al, 5
        je      .set
        sub     bx, 7
.set:
        mov     [tn], bx
        mov     word [letter], tfx_letter
        mov     byte [banddirty], 1
        ret

; one move: CF set when the effect is over
tfx_move:
        mov     byte [banddirty], 1
        inc     word [tu]
        mov     ax, [tu]
        cmp     ax, [tn]
        cmc
        ret

tfx_letter:
        mov     [tf_glyph], al
        call    dg_whole
        movzx   di, byte [tfx_id]
        add     di, di
        jmp     [tfx_routines + di - 4]

; glyph tf_glyph at DX rows and CX columns off its place
tf_at:
        push    bx
        add     bx, cx
        add     bx, [bmarg]
        mov     al, [tf_glyph]
        call    drawglyph
        pop     bx
        ret

; AX = V * f / tn, f = tn - tu coming in, tu going out: how far from its place
tf_away:
        movzx   eax, ax
        movzx   ecx, word [tu]
        cmp     byte [tfx_out], 0
        jne     .f
        neg     cx
        add     cx, [tn]
.f:
        imul    eax, ecx
        movzx   ecx, word [tn]
        xor     edx, edx
        div     ecx
        ret

; EAX = the letter's index SI * 2654435761 (mod 2^32): its keys are the top
; 6 bits (key) and the top 3 bits (key8)
tf_hash:
        movzx   eax, si
        imul    eax, eax, 9E3779B1h
        ret

; AX = tu going in, tn - tu going out
tf_level:
        mov     ax, [tu]
        cmp     byte [tfx_out], 0
        je      .r
        neg     ax
        add     ax, [tn]
.r:
        ret

; Fall: drops from above into place, or down out of the band, 32 units
; each, letter k starting 4 * (k mod 8) ("R"), 4 * (7 - k mod 8) ("L") or
; 4 * key8(k) units in
tf_fall:
        mov     ax, si
        and     ax, 7
        cmp     byte [tfx_dir], 'R'
        je      .lag
        cmp     byte [tfx_dir], 'L'
        jne     .rnd
        xor     ax, 7
        jmp     .lag
.rnd:
        call    tf_hash
        shr     eax, 29
.lag:
        shl     ax, 2                   ; lag
        mov     dx, [tu]
        cmp     byte [tfx_out], 0
        jne     .out
        add     ax, 32
        sub     ax, dx                  ; lag + 32 - u
        jmp     .clamp
.out:
        sub     dx, ax
        mov     ax, dx                  ; u - lag
.clamp:
        test    ax, ax
        jge     .c1
        xor     ax, ax
.c1:
        cmp     ax, 32
        jle     .c2
        mov     ax, 32
.c2:
        movzx   eax, ax
        imul    eax, eax                ; q * q
        movzx   ecx, word [fh]
        imul    eax, ecx
        shr     eax, 10
        mov     dx, ax
        cmp     byte [tfx_out], 0
        jne     .down
        neg     dx
.down:
        xor     cx, cx
        jmp     tf_at

; Random (pixels): the pixels with keys below u (going out: tn - u)
tf_random:
        call    tf_level
        mov     [dg_key], ax
        xor     cx, cx
        xor     dx, dx
        jmp     tf_at

; Weave (letters): even letters from above, odd ones from below ("U": the
; other way round)
tf_weave:
        mov     ax, [fh]
        call    tf_away
        mov     dx, ax
        mov     ax, si
        and     al, 1
        cmp     byte [tfx_dir], 'U'
        jne     .s
        xor     al, 1
.s:
        test    al, al
        jnz     .d
        neg     dx
.d:
        xor     cx, cx
        jmp     tf_at

; xxxDrip: rows 0 .. r - 1 in place, r = clamp(v - 2 * key8(k), 0, h), with
; row r - 1 again in the three rows under it
tf_drip:
        call    tf_hash
        shr     eax, 29
        add     ax, ax
        mov     dx, ax
        call    tf_level
        sub     ax, dx
        jge     .c1
        xor     ax, ax
.c1:
        cmp     ax, [fh]
        jle     .c2
        mov     ax, [fh]
.c2:
        mov     [dg_rhi], ax
        push    ax
        xor     cx, cx
        xor     dx, dx
        call    tf_at
        pop     ax
        test    ax, ax
        jz      .ret
        cmp     ax, [fh]
        jae     .ret
        mov     [dg_rhi], ax
        dec     ax
        mov     [dg_rlo], ax
        mov     dx, 1
.drop:
        push    dx
        xor     cx, cx
        call    tf_at
        pop     dx
        inc     dx
        cmp     dx, 3
        jbe     .drop
.ret:
        ret

; Explode: from the window's centre to their places (going out: away from
; it, twice as far), and up (even letters) or down (odd ones)
tf_explode:
        mov     ax, [ww]
        sub     ax, [fw]
        jge     .c
        xor     ax, ax
.c:
        shr     ax, 1
        mov     di, ax                  ; C
        mov     ax, bx
        sub     ax, di                  ; d = gx - C
        push    ax
        test    ax, ax
        jge     .abs
        neg     ax
.abs:
        cmp     byte [tfx_out], 0
        je      .in
        add     ax, ax
.in:
        movzx   eax, ax
        movzx   ecx, word [tu]
        imul    eax, ecx
        movzx   ecx, word [tn]
        xor     edx, edx
        div     ecx                     ; |d| u / N (twice going out)
        pop     dx
        test    dx, dx
        jge     .pos
        neg     ax
.pos:
        ; x = C + that (in) or gx + that (out); dx = x - gx
        cmp     byte [tfx_out], 0
        jne     .o
        add     ax, di
        sub     ax, bx
.o:
        push    ax
        mov     ax, [fh]
        call    tf_away
        mov     dx, ax
        pop     cx
        test    si, 1
        jnz     .dn
        neg     dx
.dn:
        jmp     tf_at

; Random (letters): letter k while key(k) is below u (going out: tn - u)
tf_rletters:
        call    tf_hash
        shr     eax, 26
        mov     dx, ax
        call    tf_level
        cmp     dx, ax
        jae     .ret
        xor     cx, cx
        xor     dx, dx
        jmp     tf_at
.ret:
        ret

; Sand: two strips of columns, each cut into grains of g = max(1, h / 4)
; rows; grain l (0 the bottom one) of strip c moves for 8 units from S =
; min(h - 1, l g + o_c), falling in from above the band onto its place
; (fade-in) or out of the band (fade-out) with constant acceleration.
; The grains in place in every strip are drawn in one piece, the others
; one by one.
tf_sand:
        mov     ax, [fh]
        shr     ax, 2
        jnz     .g
        inc     ax
.g:     mov     [ts_g], ax
        ; o_c = key8(4 k + c) g / 8, and the least and the largest of them
        mov     word [ts_omin], 0FFFFh
        mov     word [ts_omax], 0
        xor     edi, edi
.keys:  movzx   eax, si
        lea     eax, [eax * 2 + edi]
        imul    eax, eax, 9E3779B1h
        shr     eax, 29
        mul     word [ts_g]
        shr     ax, 3
        mov     [ts_o + edi * 2], ax
        cmp     ax, [ts_omin]
        jae     .k1
        mov     [ts_omin], ax
.k1:    cmp     ax, [ts_omax]
        jbe     .k2
        mov     [ts_omax], ax
.k2:    inc     di
        cmp     di, 2
        jb      .keys
        ; the grains in place in every strip: fade-in l < L (S <= u - 8 for
        ; the latest strip), fade-out l >= L (S >= u for the earliest)
        xor     di, di                  ; L
        mov     cx, [ts_omax]
        cmp     byte [tfx_out], 0
        je      .cl
        mov     cx, [ts_omin]
.cl:    mov     ax, di
        mul     word [ts_g]
        cmp     ax, [fh]
        jae     .cd
        add     ax, cx
        call    ts_start
        cmp     byte [tfx_out], 0
        jne     .co
        add     ax, 8
        cmp     ax, [tu]
        jg      .cd
        jmp     .cn
.co:    cmp     ax, [tu]
        jge     .cd
.cn:    inc     di
        jmp     .cl
.cd:    mov     [ts_l], di
        mov     ax, di
        mul     word [ts_g]
        mov     cx, [fh]
        sub     cx, ax                  ; h - L g
        jge     .c0
        xor     cx, cx
.c0:    cmp     byte [tfx_out], 0
        jne     .cout
        test    di, di
        jz      .strips
        mov     [dg_rlo], cx            ; in: rows h - L g .. h - 1
        jmp     .common
.cout:  test    cx, cx
        jz      .strips
        mov     [dg_rhi], cx            ; out: rows 0 .. h - L g - 1
.common:
        xor     cx, cx
        xor     dx, dx
        call    tf_at
        ; the other grains, strip by strip, each from the bottom one up
.strips:
        mov     word [ts_c], 0
.strip: mov     ax, [fw]
        add     ax, 1
        shr     ax, 1                   ; v
        mov     cx, ax
        mul     word [ts_c]
        add     ax, bx
        add     ax, [bmarg]
        mov     [dg_clo], ax
        add     ax, cx
        mov     cx, bx
        add     cx, [bmarg]
        add     cx, [fw]
        cmp     ax, cx
        jle     .ch
        mov     ax, cx
.ch:    mov     [dg_chi], ax
        xor     di, di                  ; l: fade-in from L, fade-out to L
        cmp     byte [tfx_out], 0
        jne     .grain
        mov     di, [ts_l]
.grain: cmp     byte [tfx_out], 0
        je      .gin
        cmp     di, [ts_l]
        jae     .snext
.gin:   mov     ax, di
        mul     word [ts_g]
        mov     cx, [fh]
        sub     cx, ax                  ; y1 = h - l g
        jle     .snext
        mov     [dg_rhi], cx
        sub     cx, [ts_g]
        jge     .y0
        xor     cx, cx
.y0:    mov     [dg_rlo], cx            ; y0
        push    bx
        mov     bx, [ts_c]
        add     bx, bx
        add     ax, [ts_o + bx]
        pop     bx
        call    ts_start
        neg     ax
        add     ax, [tu]                ; s = u - S
        cmp     byte [tfx_out], 0
        jne     .gout
        cmp     ax, 0
        jle     .snext                  ; not started, nor the ones above
        xor     dx, dx
        cmp     ax, 8
        jge     .draw
        ; -(y1 (64 - s s) / 64)
        imul    ax, ax
        neg     ax
        add     ax, 64
        movzx   eax, ax
        movzx   ecx, word [dg_rhi]
        imul    eax, ecx
        shr     eax, 6
        neg     ax
        mov     dx, ax
        jmp     .draw
.gout:  cmp     ax, 8
        jge     .gnext                  ; gone
        xor     dx, dx
        cmp     ax, 0
        jle     .draw
        ; (h - y0) s s / 64
        imul    ax, ax
        movzx   eax, ax
        movzx   ecx, word [fh]
        sub     cx, [dg_rlo]
        imul    eax, ecx
        shr     eax, 6
        mov     dx, ax
.draw:  push    di
        xor     cx, cx
        call    tf_at
        pop     di
.gnext: inc     di
        jmp     .grain
.snext: inc     word [ts_c]
        cmp     word [ts_c], 2
        jb      .strip
        ret

; AX = min(h - 1, AX): a grain's first unit
ts_start:
        push    cx
        mov     cx, [fh]
        dec     cx
        cmp     ax, cx
        jbe     .r
        mov     ax, cx
.r:     pop     cx
        ret

; Slide: the window's width times f / N to the right (coming in moving
; left), to the left going out; "R" the other way
tf_slide:
        mov     ax, [ww]
        call    tf_away
        mov     cx, ax
        mov     al, [tfx_out]
        cmp     byte [tfx_dir], 'R'
        jne     .s
        xor     al, 1
.s:
        test    al, al
        jz      .r
        neg     cx
.r:
        xor     dx, dx
        jmp     tf_at

; Spiral: f / 64 of the cell's size off its place at angle (2f + 8k) of 64
; ("L": turning the other way)
tf_spiral:
        call    tf_level
        neg     ax
        add     ax, [tn]                ; f
        mov     di, ax
        add     ax, ax
        mov     dx, si
        shl     dx, 3
        add     ax, dx
        and     ax, 63
        cmp     byte [tfx_dir], 'L'
        jne     .a
        neg     ax
        and     ax, 63
.a:
        push    ax
        add     ax, 16
        and     ax, 63
        mov     cx, [fw]
        call    .scaled
        pop     ax
        push    cx
        mov     cx, [fh]
        call    .scaled
        mov     dx, cx
        pop     cx
        jmp     tf_at
; CX = size * f * |sin(AX)| / 4096 with sin's sign
.scaled:
        push    bx
        movzx   bx, al
        movsx   eax, byte [tf_sin + bx]
        push    ax
        test    eax, eax
        jge     .p
        neg     eax
.p:
        movzx   ecx, cx
        movzx   ebx, di
        imul    ecx, ebx
        imul    ecx, eax
        shr     ecx, 12
        pop     ax
        test    ax, ax
        jge     .q
        neg     cx
.q:
        pop     bx
        ret

; Split: the top half from the left, the bottom half from the right ("R":
; the other way round), the window's width times f / N
tf_split:
        mov     ax, [fh]
        shr     ax, 1
        mov     [dg_rhi], ax
        call    tf_halves
        mov     ax, [fh]
        mov     [dg_rhi], ax
        shr     ax, 1
        mov     [dg_rlo], ax
        jmp     tf_halves.second

; the rows in dg_rlo .. dg_rhi - 1 (or dg_rpar's) at -s * W f / N, then
; (.second) at +s * W f / N, s = -1 for "R"
tf_halves:
        mov     ax, [ww]
        call    tf_away
        cmp     byte [tfx_dir], 'R'
        je      .r
        neg     ax
.r:
        mov     cx, ax
        xor     dx, dx
        jmp     tf_at
.second:
        mov     ax, [ww]
        call    tf_away
        cmp     byte [tfx_dir], 'R'
        jne     .r2
        neg     ax
.r2:
        mov     cx, ax
        xor     dx, dx
        jmp     tf_at

; Weave (rows): even rows from the left, odd rows from the right
tf_wrows:
        mov     byte [dg_rpar], 1
        call    tf_halves
        mov     byte [dg_rpar], 2
        jmp     tf_halves.second

; Wipe: an edge across the window (columns W u / N) or the band (rows h u / N)
tf_wipe:
        mov     ax, [ww]
        call    tf_part
        mov     di, ax                  ; E
        mov     ax, [fh]
        call    tf_part
        mov     dx, ax                  ; e
        mov     al, [tfx_dir]
        mov     ah, [tfx_out]
        cmp     al, 'R'
        je      .r
        cmp     al, 'L'
        je      .l
        cmp     al, 'D'
        jne     .u
        test    ah, ah
        jz      .top                    ; in: rows 0 .. e - 1
        jmp     .bottom2                ; out: rows e .. h - 1
.u:
        test    ah, ah
        jz      .bottom                 ; in: rows h - e .. h - 1
        cmp     al, 'U'
        jne     .bottom2                ; out, any other: as "D"
        ; out "U": rows 0 .. h - e - 1
        mov     ax, [fh]
        sub     ax, dx
        mov     [dg_rhi], ax
        jmp     .draw
.top:
        mov     [dg_rhi], dx
        jmp     .draw
.bottom:
        mov     ax, [fh]
        sub     ax, dx
        mov     [dg_rlo], ax
        jmp     .draw
.bottom2:
        mov     [dg_rlo], dx
        jmp     .draw
.r:
        test    ah, ah
        jnz     .r2
        mov     word [dg_clo], 0        ; in: columns 0 .. E - 1
        mov     [dg_chi], di
        jmp     .cols
.r2:
        mov     [dg_clo], di            ; out: columns E .. W - 1
        mov     ax, [ww]
        mov     [dg_chi], ax
        jmp     .cols
.l:
        mov     ax, [ww]
        sub     ax, di
        cmp     byte [tfx_out], 0
        jne     .l2
        mov     [dg_clo], ax            ; in: columns W - E .. W - 1
        mov     cx, [ww]
        mov     [dg_chi], cx
        jmp     .cols
.l2:
        mov     word [dg_clo], 0        ; out: columns 0 .. W - E - 1
        mov     [dg_chi], ax
.cols:
        mov     ax, [bmarg]             ; window columns -> band columns
        add     [dg_clo], ax
        add     [dg_chi], ax
.draw:
        xor     cx, cx
        xor     dx, dx
        jmp     tf_at

; AX = V * tu / tn
tf_part:
        mul     word [tu]
        div     word [tn]
        ret

; no letters: the text fade-out is over
no_letter:
        ret
