#pragma once

namespace zaz {

// Hands back what a window that has been let go leaves behind. Qt keeps every font engine
// it has made, each with its font file mapped and the glyphs it has drawn, until together
// they cost it more than 4 MB, which this program never reaches: the dashboard's text,
// much of it in a large CJK font, would stay loaded for the rest of the run. So the
// engines go (a font still in use is loaded again when next drawn: about 2 ms for the
// companion's bubble), and then the heap's free pages go back to the system.
void returnWindowMemory();

} // namespace zaz
