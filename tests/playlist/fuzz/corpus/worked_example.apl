object TPlayList
  AVIList = <
    item
      Active = True
      Caption = #1047#1072#1089#1090#1072#1074#1082#1072
      FileName = 'D:\Video\intro.avi'
      Schedule = False
      RepCount = 0
      Interval = 0
      Duration = 0.000347222222222222
    end
    item
      Active = True
      Caption = #1053#1086#1074#1086#1089#1090#1080' 9:00'
      FileName = 
        'D:\Video\Today'#39's news\morning edition 2008-05-12, studio camera ' +
        '2, final cut.avi'
      Schedule = True
      FirstRun = 0.375000000000000000
      RepCount = 4
      Interval = 60
      Duration = 0.003472222222222222
    end>
end
