object TPlayList
  AVIList = <
    item
      Caption = 'ab' +
        'cd'#13#10 + #1047'З' + 'За'#9
      FileName = ''''#39''
    end>
  FileName = 'x.apl'
end
