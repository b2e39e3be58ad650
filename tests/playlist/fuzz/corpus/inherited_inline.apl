inherited List: TPlayList [0]
  Name = 'Other'
  Tag = 5
  Left = -10
  Top = $10
  AVIList = <item Schedule = TRUE end>
  inline Child: TFrame
    object Inner: TLabel
    end
  end
end
