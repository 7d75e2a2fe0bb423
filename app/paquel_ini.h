// Paquel.ini is the one contract between the two programs: Tornel writes the
// source folder and the destination into it before it starts the packager,
// which reads them with its switches. The names live here once.
#pragma once

namespace app::paquel_ini {

inline constexpr char kConfig[] = "CONFIG";        // section of the paths and switches
inline constexpr char kRutaProg[] = "RUTAPROG";    // the program folder (mass: their parent)
inline constexpr char kRutaDest[] = "RUTADEST";    // the release destination
inline constexpr char kVerfConn[] = "VERFCONN";
inline constexpr char kDelDComp[] = "DELDCOMP";
inline constexpr char kIncluWcf[] = "INCLUWCF";
inline constexpr char kSugNomb[] = "SUGNOMB";
inline constexpr char kDirRepo[] = "DIRREPO";
inline constexpr char kMovFuente[] = "MOVFUENTE";
inline constexpr char kEmpMasivo[] = "EMPMASIVO";
inline constexpr char kComprimir[] = "COMPRIMIR";
inline constexpr char kProgrSinCli[] = "ProgrSinCli";  // hand-kept: programs without a client
inline constexpr char kProg[] = "Prog";                // its keys: Prog0, Prog1, ...
inline constexpr char kNomb[] = "Nomb";                // keys of a program's further names

}  // namespace app::paquel_ini
