OBJECT tplaylist
  avilist = <
    ITEM [3]
      active = true
      RepCount = -2147483648
    END
    item [1] end>
END
