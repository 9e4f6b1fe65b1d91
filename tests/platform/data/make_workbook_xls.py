#!/usr/bin/python3
# Makes the .xls fixtures of WorkbookReaderTest (Debian python3-xlwt):
#   /usr/bin/python3 make_workbook_xls.py workbook.xls
#   /usr/bin/python3 make_workbook_xls.py workbook-second-active.xls 1
# Sheet 1 "会员": a header row and three members (text, number, date and empty cells);
# sheet 2 "其他": one cell. The optional second argument is the sheet that was active when
# the workbook was saved (the first when left out).
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
members = book.add_sheet("会员")
date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
for col, text in enumerate(["姓名", "手机", "余额", "生日"]):
    members.write(0, col, text)
rows = [
    ("张三", "13800138000", 12.5, datetime.date(1990, 5, 17)),
    ("O'Brien", "13900139000", 0, None),
    ("李四", "", 100, datetime.date(2000, 2, 29)),
]
for r, (name, phone, amount, birthday) in enumerate(rows, start=1):
    members.write(r, 0, name)
    if phone:
        members.write(r, 1, phone)
    members.write(r, 2, amount)
    if birthday:
        members.write(r, 3, birthday, date_style)
book.add_sheet("其他").write(0, 0, "别的表")
if len(sys.argv) > 2:
    book.active_sheet = int(sys.argv[2])
book.save(sys.argv[1])
