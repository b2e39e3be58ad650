object TPlayList
  AVIList = <>
  object Image: TImage
    Picture.Data = {
      0A1B2C3D 4E5F
      ff00}
  end
end
