object TPlayList
  AVIList = <
    item
      FirstRun = 1.5e-3
      Duration = 9223372036854775807
      Interval = $7FFFFFFF
    end
    item
      FirstRun = 5
      Duration = 1E+2
    end>
end
