object TPlayList
  AVIList = <item Duration = 0.5d Active = nil RepCount = 3000000000 end>
end
