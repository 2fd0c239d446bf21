; ---------------------------------------------------------------------------
; one pass a frame

mainloop:
        cmp     byte [exiting], 0
        je      .go
        cmp     byte [pph], PH_DONE
        jne     .go
        cmp     byte [tph], PH_DONE
        je      finish
.go:
        mov     byte [banddirty], 0
        call    advance
        inc     word [frame]
        cmp     byte [showtext], 0
        je      .nocomp
        cmp     byte [banddirty], 0
        je      .nocomp
        call    compose
.nocomp:
        cmp     byte [dacdirty], 0
        je      .nodac
        call    build_dac
.nodac:
        cmp     byte [testmode], 0
        je      .w
        call    stat_work
.w:
        call    waitvr
        cmp     byte [testmode], 0
        je      .nostat
        call    stat_frame
.nostat:
        cmp     byte [dacdirty], 0
        je      .nodac2
        call    write_dac
        mov     byte [dacdirty], 0
.nodac2:
        cmp     byte [picchg], 0
        jne     .whole
        cmp     byte [banddirty], 0
        je      .noblit
        call    blit
.noblit:
        call    music_frame             ; the music's next samples
        jmp     .tests
.whole:
        ; a change of picture copies the whole background: the music's lead
        ; carries this frame, its samples are mixed on the next ones
        call    blit
.tests:
        cmp     byte [testmode], 0
        je      .key
        call    more_dumps
        mov     ax, [frame]
        cmp     ax, [dumpn]
        jne     .nodump
        call    dump
        call    start_exit
.nodump:
        mov     ax, [frame]
        cmp     ax, [keyn]
        jne     .key
        call    start_exit
.key:
        cmp     byte [brkhit], 0
        jne     .stop
        mov     ah, [keychk]
        int     16h
        jz      mainloop
.stop:
        call    start_exit
        jmp     mainloop

