// The analysis of the project files a run found: client/server pairs first,
// then the server-mask projects left without a client. New versions, the
// unit output folder and the icon are written into the project files here,
// before anything is built; each row of CdsGrpFuente comes from here.
#pragma once

#include <string>

#include "tornel/driver/run_state.h"

namespace tornel {

// Pairs every client of gSlClieProy with its server, fills one row per
// pair and rewrites both project files. Does nothing once cancelled.
void AnalizarProyectosCliente(const CompileRun& run);
// Analyses, rewrites and builds at once each server left in gSlServProy.
void AnalizarProyectosIndividuales(const CompileRun& run);
// Removes the entry of gSlServProy that names server_path (without regard
// to case); false when there is none.
bool RetirarProyectoServidor(const CompileRun& run, const std::string& server_path);

}  // namespace tornel
