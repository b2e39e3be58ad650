object TPlayList
  AVIList = <item Foo = 1 end>
end
