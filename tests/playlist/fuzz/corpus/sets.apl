object TPlayList
  AVIList = <>
  object Label1: TLabel
    Font.Style = [fsBold, fsItalic]
    Anchors = []
  end
end
