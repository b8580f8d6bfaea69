// Where the readers leave inlining to no compiler: each use is one that a counted figure of the NOTIFY benchmark
// needs, and one without a measured gain does not stay.
#pragma once

// A rare path kept out of the routine that takes it, so that the common path of that routine saves fewer registers.
#define XML_OUT_OF_LINE [[gnu::noinline]]

// A small routine that every tag of a document goes through, which the compiler would otherwise call.
#define XML_INLINE_ALWAYS [[gnu::always_inline]] inline
