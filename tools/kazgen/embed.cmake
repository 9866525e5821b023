# Writes the city map text as a C++ string for kazgen, so the generator is rebuilt when the map changes.
# Usage: cmake -DINPUT=levelmap.txt -DOUTPUT=levelmap_embed.inc -P embed.cmake (INPUT may be missing).
set(content "")
if(EXISTS "${INPUT}")
    file(READ "${INPUT}" content)
endif()
file(WRITE "${OUTPUT}.tmp" "static const char kg_embedded_map[] = R\"KAZMAP(${content})KAZMAP\";\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
