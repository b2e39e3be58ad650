object TPlayList
  AVIList = <>
  object Memo: TMemo
    Lines.Strings = (
      'a'
      ''
      (1 2.5 x.y))
  end
end
