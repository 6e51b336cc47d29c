# cmake -DTOOL=path -DNAME=calorvane-render -DVERSION=2.3.1 -DOUTPUT=file.1 -P man_page.cmake
# A manual page made from the tool's own --help, so the two never disagree: the first line
# ("name: what it does") becomes NAME, the rest the description, kept as the tool lays it out.
execute_process(COMMAND "${TOOL}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} --help failed")
endif()
string(FIND "${help}" "\n\n" first_paragraph_end)
string(SUBSTRING "${help}" 0 ${first_paragraph_end} summary)
math(EXPR rest_start "${first_paragraph_end} + 2")
string(SUBSTRING "${help}" ${rest_start} -1 body)
string(REGEX REPLACE "^[^:]*: *" "" summary "${summary}")
string(REPLACE "\n" " " summary "${summary}")
# roff: backslashes doubled, dashes made plain minus signs, lines that start with a dot or a
# quote protected.
foreach(part summary body)
  string(REPLACE "\\" "\\e" ${part} "${${part}}")
  string(REPLACE "-" "\\-" ${part} "${${part}}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" ${part} "${${part}}")
endforeach()
string(TOUPPER "${NAME}" title)
file(WRITE "${OUTPUT}" ".TH ${title} 1 \"\" \"Calorvane ${VERSION}\" \"User Commands\"
.SH NAME
${NAME} \\- ${summary}
.SH DESCRIPTION
.nf
${body}.fi
.SH SEE ALSO
The README of Calorvane, and the other tools: calorvane\\-render(1), calorvane\\-presets(1),
calorvane\\-demo\\-signal(1), calorvane\\-snapshot(1).
")
