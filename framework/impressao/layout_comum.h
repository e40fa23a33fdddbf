// What every Quadro report shares on paper: the client block and title block of the page
// header, the footer with the layout line, the version suffix and the page number with the
// page count, and the summary band with the three signature regions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/banco.h"
#include "report/dados.h"
#include "report/definicao.h"
#include "shell/cadcli.h"

namespace ensino::framework {

// Names of the elements the print pipeline and the modules fill.
inline constexpr const char* kPpPeriodo = "ppPeriodo";
inline constexpr const char* kPpUnidade = "ppUnidade";
inline constexpr const char* kPpLabelVersao = "ppLabelVersao";
inline constexpr const char* kPpAnexo = "ppAnexo";
inline constexpr const char* kTituloRelatorio = "TITULO";
inline constexpr const char* kLogo = "LOGO";
inline constexpr const char* kFonteCliente = "Cliente";  // data source of the client fields

// The signature regions, left to right, and the suffixes of their elements: the region's
// name is its signature line; "<region>.NOME", ".CARGO" and ".CPF" are its texts.
inline constexpr const char* kRegioes[3] = {"RegionESQ", "RegionCEN", "RegionDIR"};

// Fonts of the stored layouts.
report::Fonte fonteCorpo(double tamanho = 8, bool negrito = false, bool italico = false);
report::Fonte fonteTitulo(double tamanho = 11, bool negrito = true, bool italico = false);
report::Fonte fonteDraft(double tamanho, bool negrito = false);

// The client data of the header (`Tdm`'s client and logo pipelines).
struct DadosCliente {
    std::string CLNT1;    // entity name
    std::string ENDERE;   // address
    std::string CGC;      // tax number
    std::string MEXER;    // exercise year
    std::string EMPRESA;  // entity code (`VORA_EMPRESA`): signatures and publication
    std::shared_ptr<const std::vector<unsigned char>> logo;  // encoded image; null: none
};

// The client record's fields as `cadcli` read them (the one reader of the record) and the first
// logo of table LOGO (a database without the table or without a logo prints without one).
DadosCliente lerDadosCliente(db::Conexao& conexao, const shell::TCadCli& cadcli);

// The "Cliente" data source of the header fields: one row CLNT1, ENDERE, CGC, MEXER.
report::TabelaDados tabelaCliente(const DadosCliente& cliente);

// The header's title rules of a landscape page, mm from the left margin: the tables of the
// module's own pages (indicators, evolution, verification) lie within them.
inline constexpr double kReguaInicio = 18.8, kReguaFim = 260.4;

// Where a Quadro's page header and footer differ.
struct CabecalhoQuadro {
    std::string anexo;        // "Anexo I"
    std::string titulo;       // "Receitas de Impostos" (bold 11 pt, centred between the rules)
    std::string subtitulo;    // bold italic 10 pt under the second rule; empty: none
    std::string linhaLayout;  // footer caption before the version suffix
    report::Orientacao orientacao = report::Orientacao::Paisagem;
    double reguaInicio = kReguaInicio;  // title rules, mm from the left margin
    double reguaFim = kReguaFim;
    double direita = kReguaFim;  // where the annex, period, unit and page number end
};

// A report with the common page header, footer and summary, 6.35 mm margins, author
// "Brevant" and title "VORA"; the Quadro adds its groups and detail.
report::Relatorio layoutComum(const CabecalhoQuadro& c);

// Moves the title block of the common header (its two rules, the title and the unit caption)
// down to the rules at `acima` and `abaixo` mm; the header ends 1.2 mm below the second rule.
void posicionarTitulo(report::Banda& cabecalho, double acima, double abaixo);

// Lays the three signature regions side by side, equally wide, between `inicio` and `fim` mm
// from the left margin (a report whose frame is narrower than the landscape page's).
void distribuirAssinaturas(report::Banda& resumo, double inicio, double fim);

// " - Planilha Ensino - Versão " + the client's exercise year: appended to every footer line.
std::string sufixoVersao(const std::string& MEXER);
// "Período: " + start + "  até  " + end.
std::string textoPeriodo(const std::string& dataIniText, const std::string& dataFimText);
// "R$ 1000" when the unit index is not 0, else "R$ 1".
std::string textoUnidade(int grUnidIndex);

// Shows one signature region (0 left, 1 centre, 2 right) with its texts.
void mostrarRegiaoAssinatura(report::Relatorio& r, int regiao, const std::string& nome,
                             const std::string& cargo, const std::string& cpf);
bool algumaRegiaoVisivel(report::Relatorio& r);

}  // namespace ensino::framework
