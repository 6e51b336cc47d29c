// The control-surface page tables: an XML text the host reads itself from the library file, by
// resource type and name (section ".rsrc.VXMLPAGETABLE.IDR_VXMLPAGETABLE", US English). Its
// IDs are the first name lines of the controls the control bridge builds for KYT Calorvane2.
// The file's bytes go in unchanged (CRLF line ends), without a terminating zero.
asm(".pushsection .rsrc.VXMLPAGETABLE.IDR_VXMLPAGETABLE,\"a\"\n"
    ".incbin \"" CALORVANE_PAGE_TABLES_XML
    "\"\n"
    ".popsection\n");
