// Plain functions of doubles behind the stateless curve and surface kinds.
#pragma once

// Name, class identifier, whether the kind has a shared prototype.
#define TESSIK_UNARY_FUNCTIONS(ENTRY)                                                                                  \
    ENTRY(Abs, "{7D162F87-5903-4052-9DE6-1A40211A5812}", 1)                                                            \
    ENTRY(Ceil, "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}", 1)                                                           \
    ENTRY(Cos, "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", 1)                                                            \
    ENTRY(Cosh, "{83C7C189-D7BB-4b92-899F-892D82545E44}", 1)                                                           \
    ENTRY(Exp, "{40211AEA-B310-4254-BE94-B7E5B99CE707}", 1)                                                            \
    ENTRY(Floor, "{D40F8690-718C-4618-8C0F-0557C0DE4093}", 1)                                                          \
    ENTRY(FromdB, "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", 0)                                                         \
    ENTRY(Identity, "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}", 1)                                                       \
    ENTRY(Log, "{7367BBAB-A156-48b9-A512-4F1912C56839}", 1)                                                            \
    ENTRY(Negate, "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}", 1)                                                         \
    ENTRY(NormExp, "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}", 1)                                                        \
    ENTRY(NormExp1, "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", 1)                                                       \
    ENTRY(NormExp2, "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}", 1)                                                       \
    ENTRY(NormExp3, "{F9CA1474-22AE-400b-AFC8-D9A077738A81}", 1)                                                       \
    ENTRY(NormLog, "{94E073D9-BACD-49be-B08C-A70980F5E84E}", 1)                                                        \
    ENTRY(NormLog1, "{10DF14BD-357A-4458-905B-369AD2FD8B21}", 1)                                                       \
    ENTRY(NormLog2, "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}", 1)                                                       \
    ENTRY(NormLog3, "{7F4CF089-3DF2-40e4-83F3-736603B40160}", 1)                                                       \
    ENTRY(NormSymSquare, "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}", 0)                                                  \
    ENTRY(NormSymSquareRoot, "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}", 0)                                              \
    ENTRY(Not, "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", 1)                                                            \
    ENTRY(Round, "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}", 1)                                                          \
    ENTRY(SignedSquare, "{9753A270-3E4D-48B8-AA98-37483A960268}", 0)                                                   \
    ENTRY(SignedSquareRoot, "{44A1E876-9610-4AF3-8684-D90A779E2E7B}", 0)                                               \
    ENTRY(Sin, "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", 1)                                                            \
    ENTRY(Sinh, "{07429AE8-D018-4df8-B2F3-C9534773818F}", 1)                                                           \
    ENTRY(Square, "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", 1)                                                         \
    ENTRY(SquareRoot, "{9BA5267D-D300-4315-8C25-BDF46423F139}", 1)                                                     \
    ENTRY(Tan, "{4E0F4888-B561-4e5a-9563-315B667D1E18}", 1)                                                            \
    ENTRY(Tanh, "{37350F24-0D6A-43ac-BAF2-EC78838DA237}", 1)                                                           \
    ENTRY(TodB, "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", 0)

// Rows have the same three fields as in the unary list, and the macro passed as ENTRY is expanded
// once per row. A new row needs a definition of that name taking two doubles, or its first use
// fails to link. The name must be a valid identifier and occur once in this list. A name present
// in both lists would merely be overloaded, because the parameter counts differ. Every line but
// the last ends in a backslash, so a row added at the end needs one on the line before it, and a
// line comment between rows would swallow the rows after it.
#define TESSIK_BINARY_FUNCTIONS(ENTRY)                                                                                 \
    ENTRY(And, "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", 1)                                                            \
    ENTRY(Average, "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}", 1)                                                        \
    ENTRY(BitValue, "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}", 1)                                                       \
    ENTRY(Difference, "{B32E9916-D75D-4a9f-B240-C07B49A87E16}", 1)                                                     \
    ENTRY(Distance, "{9704DD1D-629D-45ea-AB62-D54657D47EC9}", 0)                                                       \
    ENTRY(Division, "{B5669294-5F80-4c67-B405-5D4B61363532}", 1)                                                       \
    ENTRY(Equality, "{63B8D979-D152-438a-87B6-B48231AA2B6E}", 1)                                                       \
    ENTRY(GreaterThan, "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}", 1)                                                    \
    ENTRY(GreaterThanEqual, "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", 1)                                               \
    ENTRY(LowerThan, "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}", 1)                                                      \
    ENTRY(LowerThanEqual, "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", 1)                                                 \
    ENTRY(Max, "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}", 1)                                                            \
    ENTRY(Min, "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", 1)                                                            \
    ENTRY(Module, "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}", 0)                                                         \
    ENTRY(Modulo, "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}", 1)                                                         \
    ENTRY(NotEqual, "{BA4B3571-18B4-41af-90BE-C43889CFB186}", 1)                                                       \
    ENTRY(Or, "{31547569-62DE-4f2d-817B-E272ACD7E188}", 1)                                                             \
    ENTRY(Power, "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", 1)                                                          \
    ENTRY(Product, "{6CD1764A-CCA1-4872-B522-E5D286388A08}", 1)                                                        \
    ENTRY(Sum, "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}", 1)                                                            \
    ENTRY(X, "{665E9CCB-3130-40d1-A010-CF45501EF826}", 1)                                                              \
    ENTRY(Y, "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}", 1)

namespace Tessik::Math::FunctionsLibrary {

// Turns one unary row into a declaration: the row for Abs becomes double Abs(double x);. The
// identifier and the prototype flag are dropped here, yet the macro must still take three
// parameters, because rows pass three arguments and a different count would not compile. The
// semicolon belongs in this body: rows follow one another without separators, so nothing else
// would end the declaration. Rows whose flag is 0 are declared just like the others.
#define TESSIK_DECLARE_UNARY(name, id, proto) double name(double x);
// The counterpart for two variables: the row for Average becomes double Average(double x, double
// y);. Since x and y are not macro parameters, they pass into the declaration unchanged. Callers
// must keep the order of the arguments, because several kinds are not symmetric: Difference of 5
// and 3 is 2, but of 3 and 5 it is -2. The shared signature lets one macro serve the whole list.
#define TESSIK_DECLARE_BINARY(name, id, proto) double name(double x, double y);
// Both lists are expanded inside the namespace, so the declarations belong to FunctionsLibrary and
// match the definitions in the source file. A definition with other parameter types would silently
// become a further overload and leave the declared function undefined until the linker complains;
// a different return type alone is already refused by the compiler. The two helper macros are
// removed straight after use to keep their names out of files that include this header, while the
// lists themselves stay defined, so that other code can expand them with an ENTRY of its own.
TESSIK_UNARY_FUNCTIONS(TESSIK_DECLARE_UNARY)
TESSIK_BINARY_FUNCTIONS(TESSIK_DECLARE_BINARY)
#undef TESSIK_DECLARE_UNARY
#undef TESSIK_DECLARE_BINARY

// (x - min) / (max - min); x - min when the range is empty or a bound is NaN.
double Normalize(double x, double min, double max);

} // namespace Tessik::Math::FunctionsLibrary
