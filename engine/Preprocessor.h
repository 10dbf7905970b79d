#pragma once
// ENGINE_FOR_EACH(macro, a, b, c) expands to macro(a) macro(b) macro(c): the one loop the
// declaration macros (ClassInfo.h, Fields.h) need to list names once. Up to 256 arguments.
#define ENGINE_PARENS_ ()
#define ENGINE_EXPAND_(...) ENGINE_EXPAND3_(ENGINE_EXPAND3_(ENGINE_EXPAND3_(ENGINE_EXPAND3_(__VA_ARGS__))))
#define ENGINE_EXPAND3_(...) ENGINE_EXPAND2_(ENGINE_EXPAND2_(ENGINE_EXPAND2_(ENGINE_EXPAND2_(__VA_ARGS__))))
#define ENGINE_EXPAND2_(...) ENGINE_EXPAND1_(ENGINE_EXPAND1_(ENGINE_EXPAND1_(ENGINE_EXPAND1_(__VA_ARGS__))))
#define ENGINE_EXPAND1_(...) __VA_ARGS__
#define ENGINE_FOR_EACH(macro, ...) __VA_OPT__(ENGINE_EXPAND_(ENGINE_FOR_EACH_STEP_(macro, __VA_ARGS__)))
#define ENGINE_FOR_EACH_STEP_(macro, a, ...)                                                                 \
    macro(a) __VA_OPT__(ENGINE_FOR_EACH_AGAIN_ ENGINE_PARENS_(macro, __VA_ARGS__))
#define ENGINE_FOR_EACH_AGAIN_() ENGINE_FOR_EACH_STEP_
