object TPlayList
  AVIList = <>
end
