object TPlayList
  AVIList = <item RepCount = 1 end item end>
  AVIList = <>
  AVIList = <item RepCount = 2 RepCount = 3 end>
end
object TPlayList
end
