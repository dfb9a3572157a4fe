#pragma once
// Included first by kernel files whose results are defined by double- or
// single-precision arithmetic: a multiply followed by an add must round twice,
// so that every kernel gives the bits of the plain one. Vector files are built
// with FMA enabled, where the compilers would otherwise fuse the two.
#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif
