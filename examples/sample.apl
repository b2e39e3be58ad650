object TPlayList
  AVIList = <
    item
      Active = True
      Caption = #1047#1072#1089#1090#1072#1074#1082#1072
      FileName = '/srv/video/intro.mp4'
      Schedule = False
      RepCount = 0
      Interval = 0
      Duration = 0.000347222222222222
    end
    item
      Active = True
      Caption = #1056#1077#1082#1083#1072#1084#1072': '#1082#1086#1092#1077#1081#1085#1103' '#171#1059#1090#1088#1086#187
      FileName = '/srv/video/ads/coffee-morning.mp4'
      Schedule = False
      RepCount = 0
      Interval = 0
      Duration = 0.000231481481481481
    end
    item
      Active = False
      Caption = #1057#1090#1072#1088#1099#1081' '#1088#1086#1083#1080#1082
      FileName = '/srv/video/archive/old.avi'
      Schedule = False
      RepCount = 0
      Interval = 0
      Duration = 0.000694444444444444
    end
    item
      Active = True
      Caption = #1053#1086#1074#1086#1089#1090#1080' 9:00'
      FileName = 
        '/srv/video/news/Today'#39's news, morning edition, studio camera 2, ' +
        'final cut.mp4'
      Schedule = True
      FirstRun = 0.375000000000000000
      RepCount = 4
      Interval = 60
      Duration = 0.003472222222222222
    end
    item
      Active = True
      Caption = #1055#1086#1075#1086#1076#1072
      FileName = '/srv/video/weather.mp4'
      Schedule = True
      FirstRun = 0.500000000000000000
      RepCount = 3
      Interval = 180
      Duration = 0.001388888888888889
    end
    item
      Active = True
      Caption = #1053#1086#1095#1085#1086#1081' '#1072#1085#1086#1085#1089
      FileName = '/srv/video/night.mp4'
      Schedule = True
      FirstRun = 0.958333333333333400
      RepCount = 2
      Interval = 90
      Duration = 0.000694444444444444
    end>
end
