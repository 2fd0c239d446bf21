; ---------------------------------------------------------------------------
; font.asm - the glyph cells, turned into what the scroller draws from
;
; The cells are read from the file one at a time into one cell buffer.
; Every cell becomes runs of opaque pixels (for clipped and partial draws).
; The glyphs that the text uses are also compiled into code, one
; `mov byte [bx+disp16], colour` for each opaque pixel, with BX the band
; offset of the cell's top-left corner: drawing a glyph is then a far call.
; The instructions are ordered by each pixel's key (a hash of the glyph,
; row and column, 0 to 63; see docs/player.md, Random), so that the first
; n of them draw exactly the pixels with keys below a level; a table of
; 65 counts in front of the code gives n for each level.  Behind that code
; comes the whole glyph again in dword, word and byte stores along its
; runs, the quick way for a glyph drawn whole.

CODE_HEAD       equ 130                 ; 65 words: pixels with key < k

section bss
cellseg         resw 1                  ; one cell, w*h bytes
runseg          resw 1
rowseg          resw 1                  ; each glyph's rows: offsets into its runs
rptr            resw 2 * 95             ; far pointer to each glyph's runs
crtab           resw 1
crbase          resw 1
gpix            resw 95                 ; opaque pixels of each glyph
gcode           resw 2 * 95             ; far pointer to each glyph's code, 0: none
gfast           resw 95                 ; offset of its whole-glyph code there
codeseg         resw 1
rlen            resw 2
rwrite          resb 1
textused        resb 95                 ; the glyphs that the text uses
keycnt          resw 65
fontcols        resb 255                ; the font colours, nfontcol of them
nfontcol        resb 1
section text

; the cell of glyph BX (0 to 94) into the cell buffer
read_cell:
        push    bx
        movzx   eax, bx
        movzx   edx, word [wh]
        imul    eax, edx
        add     eax, 2
        add     eax, [offs + T_FONT]
        mov     edx, eax
        shr     edx, 16
        call    seek
        mov     ax, [cellseg]
        xor     dx, dx
        mov     cx, [wh]
        call    readfar
        pop     bx
        ret

; The runs of every cell: counted in a first pass (which also gathers the
; colours the cells use and each glyph's opaque pixels), then written.
font_runs:
        mov     bx, [wh]
        add     bx, 15
        shr     bx, 4
        call    alloc
        mov     [cellseg], ax
        mov     byte [rwrite], 0
        call    runs_pass
        mov     ax, [rlen]
        mov     dx, [rlen + 2]
        call    allocbytes
        mov     [runseg], ax
        mov     ax, [fh]
        imul    ax, ax, 95 * 2
        xor     dx, dx
        call    allocbytes
        mov     [rowseg], ax
        mov     byte [rwrite], 1
        call    runs_pass
        mov     byte [fontused], 0      ; colour 0 is transparent
        ; the font colours as a list
        xor     bx, bx
        xor     di, di
.list:
        cmp     byte [fontused + bx], 0
        je      .nl
        mov     [fontcols + di], bl
        inc     di
.nl:
        inc     bx
        cmp     bx, 256
        jb      .list
        mov     ax, di
        mov     [nfontcol], al
        ret

; one pass over the 95 cells; rlen = bytes of run data so far
runs_pass:
        mov     dword [rlen], 0
        xor     bx, bx
.cell:
        call    read_cell
        push    bx
        ; the cell's run data starts at linear rlen in the run buffer
        mov     eax, [rlen]
        mov     di, ax
        and     di, 15
        shr     eax, 4
        add     ax, [runseg]
        shl     bx, 2
        mov     [rptr + bx], di
        mov     [rptr + bx + 2], ax
        mov     es, ax
        cmp     byte [rwrite], 0
        jne     .runs
        ; first pass: colours used, opaque pixels
        push    ds
        mov     cx, [wh]
        xor     si, si
        xor     dx, dx
        mov     ds, [cellseg]
.used:
        lodsb
        test    al, al
        jz      .tr
        inc     dx
        movzx   bx, al
        mov     byte [cs:fontused + bx], 1
.tr:
        loop    .used
        pop     ds
        pop     bx
        push    bx
        add     bx, bx
        mov     [gpix + bx], dx
.runs:
        pop     ax
        push    ax
        imul    ax, [fh]
        add     ax, ax
        mov     [crtab], ax             ; the glyph's row table
        mov     [crbase], di
        mov     gs, [rowseg]
        push    ds
        xor     si, si
        mov     ds, [cellseg]
        call    cell_runs
        pop     ds
        movzx   ecx, cx
        add     [rlen], ecx
        pop     bx
        inc     bx
        cmp     bx, 95
        jb      .cell
        ret

; DS:SI = a cell -> CX = bytes of its runs, written to ES:DI when rwrite
cell_runs:
        xor     bp, bp
        mov     dx, [cs:fh]
.row:
        cmp     byte [cs:rwrite], 0
        je      .nt
        mov     ax, di
        sub     ax, [cs:crbase]
        mov     bx, [cs:crtab]
        mov     [gs:bx], ax
        add     word [cs:crtab], 2
.nt:
        xor     bx, bx
.scan:
        cmp     bx, [cs:fw]
        jae     .eor
        cmp     byte [si + bx], 0
        jne     .run
        inc     bx
        jmp     .scan
.run:
        mov     ax, bx
.len:
        inc     bx
        cmp     bx, [cs:fw]
        jae     .end
        cmp     byte [si + bx], 0
        jne     .len
.end:
        mov     cx, bx
        sub     cx, ax
        add     bp, cx
        jc      err_mem
        add     bp, 2
        jc      err_mem
        cmp     byte [cs:rwrite], 0
        je      .scan
        stosb
        xchg    ax, cx
        stosb
        xchg    ax, cx
        push    si
        add     si, ax
        rep     movsb
        pop     si
        jmp     .scan
.eor:
        inc     bp
        jz      err_mem
        cmp     byte [cs:rwrite], 0
        je      .nr
        mov     al, 0FFh
        stosb
.nr:
        add     si, [cs:fw]
        dec     dx
        jnz     .row
        mov     cx, bp
        ret

; Compile the glyphs that the text uses, in memory that is left; without
; enough of it (or with margins missing from the band) the scroller draws
; every glyph from its runs.
font_compile:
        cmp     word [bmarg], 0
        je      .done
        ; the glyphs used, and the paragraphs their code takes
        push    ds
        mov     ds, [textseg]
        xor     si, si
        mov     cx, [cs:textn]
        jcxz    .tdone
.t:
        lodsb
        sub     al, 32
        cmp     al, 94
        ja      .tn
        movzx   bx, al
        mov     byte [cs:textused + bx], 1
.tn:
        loop    .t
.tdone:
        pop     ds
        xor     edx, edx                ; paragraphs in all
        xor     bx, bx
.size:
        cmp     byte [textused + bx], 0
        je      .sn
        call    code_paras
        jc      .done                   ; a glyph too large for one segment
        add     edx, eax
.sn:
        inc     bx
        cmp     bx, 95
        jb      .size
        cmp     edx, 0FFFFh
        ja      .done
        mov     bx, dx
        mov     ah, 48h
        int     21h
        jc      .done                   ; no room: runs only
        mov     [codeseg], ax
        xor     bx, bx
.gen:
        cmp     byte [textused + bx], 0
        je      .gn
        call    compile_glyph
        call    code_paras
        add     [codeseg], ax
.gn:
        inc     bx
        cmp     bx, 95
        jb      .gen
.done:
        ret

; BX = glyph -> EAX = paragraphs of its code block; CF when over 64 KB
code_paras:
        push    bx
        add     bx, bx
        movzx   eax, word [gpix + bx]
        pop     bx
        imul    eax, eax, 10
        add     eax, CODE_HEAD + 2 + 15
        shr     eax, 4
        cmp     eax, 1000h
        cmc
        ret

; the code of glyph BX at codeseg:0; sets gcode
compile_glyph:
        push    bx
        call    read_cell
        mov     es, [codeseg]
        mov     di, bx
        shl     di, 2
        mov     word [gcode + di], CODE_HEAD
        mov     [gcode + di + 2], es
        ; keys counted, then turned into start positions
        push    es
        push    ds
        pop     es
        mov     di, keycnt
        mov     cx, 65
        xor     ax, ax
        rep     stosw
        pop     es
        mov     byte [cwrite], 0
        call    glyph_pass
        xor     ax, ax
        xor     di, di
        xor     si, si
.pre:
        mov     dx, [keycnt + si]
        mov     [keycnt + si], ax
        mov     [es:di], ax             ; the table: pixels with key < k
        add     ax, dx
        add     si, 2
        add     di, 2
        cmp     si, 130
        jb      .pre
        mov     byte [cwrite], 1
        call    glyph_pass
        ; RETF behind the last instruction
        pop     bx
        push    bx
        add     bx, bx
        movzx   eax, word [gpix + bx]
        lea     eax, [eax * 4 + eax + CODE_HEAD]
        mov     di, ax
        mov     byte [es:di], 0CBh
        inc     di
        pop     bx
        push    bx
        add     bx, bx
        mov     [gfast + bx], di
        call    glyph_fast
        pop     bx
        ret

; The whole glyph in the cell buffer as code at ES:DI: each run in pieces
; of four, two and one pixels, a dword, word or byte store each (at most 5
; bytes a pixel); RETF behind it
glyph_fast:
        mov     fs, [cellseg]
        xor     si, si                  ; cell offset of the row
        xor     dx, dx                  ; row
.row:   xor     bx, bx                  ; column
.px:    cmp     bx, [fw]
        jae     .eor
        cmp     byte [fs:si + bx], 0
        jne     .run
        inc     bx
        jmp     .px
.run:   mov     cx, 1                   ; the piece: up to 4 opaque pixels
.len:   mov     ax, bx
        add     ax, cx
        cmp     ax, [fw]
        jae     .put
        cmp     cx, 4
        jae     .put
        push    bx
        mov     bx, ax
        cmp     byte [fs:si + bx], 0
        pop     bx
        je      .put
        inc     cx
        jmp     .len
.put:   cmp     cx, 3
        jne     .p
        dec     cx                      ; three: a word now, a byte next
.p:     mov     ax, dx                  ; disp = row * band stride + column
        imul    ax, [bstride]
        add     ax, bx
        cmp     cx, 4
        jne     .w
        mov     byte [es:di], 66h
        inc     di
.w:     mov     word [es:di], 87C7h     ; mov word/dword [bx+disp16], imm
        cmp     cx, 1
        jne     .d
        mov     byte [es:di], 0C6h      ; mov byte [bx+disp16], imm8
.d:     mov     [es:di + 2], ax
        add     di, 4
        push    si
        add     si, bx
        add     bx, cx
.c:     mov     al, [fs:si]
        mov     [es:di], al
        inc     si
        inc     di
        loop    .c
        pop     si
        jmp     .px
.eor:   add     si, [fw]
        inc     dx
        cmp     dx, [fh]
        jb      .row
        mov     byte [es:di], 0CBh
        ret

section bss
cwrite          resb 1
cglyph          resd 1
section text

; One pass over the cell in the buffer for glyph BX: counts the keys, or
; (cwrite) writes each pixel's instruction at its key's next position.
glyph_pass:
        push    bx
        movzx   ebx, bx
        shl     ebx, 16
        mov     [cglyph], ebx
        mov     fs, [cellseg]
        xor     si, si                  ; cell offset
        xor     dx, dx                  ; row
.row:
        xor     cx, cx                  ; column
.px:
        mov     al, [fs:si]
        test    al, al
        jz      .next
        ; key = ((glyph << 16 | row << 8 | column) * 2654435761) >> 26
        push    ax
        movzx   eax, dl
        shl     eax, 8
        mov     al, cl
        or      eax, [cglyph]
        imul    eax, eax, 9E3779B1h
        shr     eax, 26
        add     ax, ax
        mov     bx, ax
        pop     ax
        cmp     byte [cwrite], 0
        jne     .w
        inc     word [keycnt + bx]
        jmp     .next
.w:
        push    ax
        mov     ax, [keycnt + bx]
        inc     word [keycnt + bx]
        mov     di, ax
        shl     di, 2
        add     di, ax
        add     di, CODE_HEAD
        mov     word [es:di], 87C6h     ; mov byte [bx+disp16], imm8
        ; disp = row * band stride + column
        mov     ax, dx
        imul    ax, [bstride]
        add     ax, cx
        mov     [es:di + 2], ax
        pop     ax
        mov     [es:di + 4], al
.next:
        inc     si
        inc     cx
        cmp     cx, [fw]
        jb      .px
        inc     dx
        cmp     dx, [fh]
        jb      .row
        pop     bx
        ret
