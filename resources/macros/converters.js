// Converter auto-detection, called at every start with the shared documents options (or
// null). It only adds what it finds: a converter through the text extractor "clisorbane"
// when that program is on the PATH and no converter of that name exists yet.
function nq_detect_converters(options)
{
    if (options == null || typeof UserProcessFilter != 'function')
        return;
    var program = Machine.which('clisorbane');
    if (program === undefined)
        return;
    // The filters record is embedded in the options: its members are reached by path.
    var loading = options['filters.loading'];
    var count = 0;
    for (var key in loading)
    {
        if (loading[key].name == 'clisorbane')
            return;
        ++count;
    }
    var converter = new UserProcessFilter();
    converter.name = 'clisorbane';
    converter.application_path = program;
    converter.arguments = '-o $(output) $(input)';
    converter.activate_by_pattern = true;
    converter.activation_pattern = '*.doc;*.docx;*.odt;*.sxw;*.rtf';
    converter.fixed_output_extension = true;
    converter.output_extension = 'txt';
    converter.active = true;
    while (loading[String(count)] !== undefined)
        ++count;
    loading[String(count)] = converter;
}
