object TPlayList
  AVIList = <
    item
      Caption = 'unterminated
    end>
end
