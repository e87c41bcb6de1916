/*
 * Makes and builds the model of a graph window. The graph type read from layout text 1 picks the
 * model class and its constructor arguments. The three texts then build that model's frame and
 * axes, and the result reaches the caller only when every step succeeds.
 */
#include "controls/graph/graph_factory.h"

#include "controls/graph/band_filter_curves.h"
#include "controls/graph/crossover_curves.h"
#include "controls/graph/dynamics_curves.h"
#include "controls/graph/pass_curves.h"

std::unique_ptr<GraphModel> make_graph_model(int32_t type)
{
    // A type outside the nine enumerators matches no case and falls through to the null return
    // below.
    switch (static_cast<graph_type>(type)) {
    case graph_type::compressor:
        return std::make_unique<DynamicsGraph>(false);
    case graph_type::band_pass:
        return std::make_unique<BandFilterGraph>(band_filter_kind::band_pass);
    case graph_type::band_stop:
        return std::make_unique<BandFilterGraph>(band_filter_kind::band_stop);
    case graph_type::notch:
        return std::make_unique<BandFilterGraph>(band_filter_kind::notch);
    case graph_type::pass_filter:
        return std::make_unique<PassFilterGraph>();
    case graph_type::crossover_2:
        return std::make_unique<CrossoverGraph>(2);
    case graph_type::crossover_3:
        return std::make_unique<CrossoverGraph>(3);
    case graph_type::crossover_4:
        return std::make_unique<CrossoverGraph>(4);
    case graph_type::comp_limiter:
        return std::make_unique<DynamicsGraph>(true);
    }
    return nullptr;
}

QString build_graph_model(const QByteArray& text1, const QByteArray& text2,
                          const QByteArray& text3, const QString& module,
                          std::unique_ptr<GraphModel>* out)
{
    int32_t type = 0;
    QString error = parse_graph_type(text1, module, &type);
    if (!error.isEmpty())
        return error;
    // The model is used without a null check because parse_graph_type has already rejected any
    // type that is not a known graph type.
    std::unique_ptr<GraphModel> model = make_graph_model(type);
    error = model->init_graph(text1, text2, text3, module);
    if (!error.isEmpty())
        return error;
    *out = std::move(model);
    return QString();
}
