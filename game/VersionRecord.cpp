// SPDX-License-Identifier: MIT
// The program file's version record, kept as a read-only section that standard tools read back
// (readelf -p .zndr.version build/bin/zndr).

__attribute__((used, section(".zndr.version"))) static const char VersionRecord[] =
    "Language=0411\n"
    "CodePage=1200\n"
    "FileType=application\n"
    "FileVersionNumber=1.0.0.1\n"
    "ProductVersionNumber=1.0.0.1\n"
    "CompanyName=Velmora\n"
    "LegalTrademarks=Velmora\n"
    "LegalCopyright=Copyright (C) 1998-2026 Velmora\n"
    "ProductName=Zandor\n"
    "FileVersion=1.00.0001\n"
    "ProductVersion=1.00.0001\n"
    "InternalName=zndr\n"
    "OriginalFilename=zndr.exe\n";
