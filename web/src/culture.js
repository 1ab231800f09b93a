// Culture formatting in the browser: the page's own Intl, which carries the same CLDR
// data ICU formats with natively. Called from web/src/CultureIntl.cpp; every text
// crosses as UTF-8 in memory the caller frees.
mergeInto(LibraryManager.library, {
  $pegfallIntl__deps: ['malloc'],
  $pegfallIntl: {
    cache: {},
    out: function (text) {
      if (text === null || text === undefined) return 0;
      var size = lengthBytesUTF8(text) + 1;
      var ptr = _malloc(size);
      stringToUTF8(text, ptr, size);
      return ptr;
    },
    cached: function (key, make) {
      var c = pegfallIntl.cache;
      if (!(key in c)) c[key] = make();
      return c[key];
    },
    // The number formatter for one form: 0 grouped, 1 fixed, 2 zero-padded, 3 plain.
    numbers: function (tag, form, digits) {
      return pegfallIntl.cached('n|' + tag + '|' + form + '|' + digits, function () {
        var o = { roundingMode: 'halfExpand', signDisplay: 'negative', useGrouping: form === 0 ? 'always' : false };
        if (form === 0 || form === 1) {
          o.minimumFractionDigits = digits;
          o.maximumFractionDigits = digits;
        } else if (form === 2) {
          o.minimumIntegerDigits = Math.min(Math.max(digits, 1), 21);
          o.maximumFractionDigits = 0;
        } else {
          // As many decimals as the shortest digits have; older engines allow 20.
          o.maximumFractionDigits = 100;
          try { return new Intl.NumberFormat(tag, o); } catch (e) { o.maximumFractionDigits = 20; }
        }
        return new Intl.NumberFormat(tag, o);
      });
    },
    // The culture's digits, signs and separators, read from a formatted sample.
    symbols: function (tag) {
      return pegfallIntl.cached('s|' + tag, function () {
        var f = new Intl.NumberFormat(tag, { useGrouping: 'always', minimumFractionDigits: 1 });
        var s = { group: '', decimal: '.', minus: '-', digits: {} };
        f.formatToParts(-1234567.5).forEach(function (p) {
          if (p.type === 'group') s.group = p.value;
          if (p.type === 'decimal') s.decimal = p.value;
          if (p.type === 'minusSign') s.minus = p.value;
        });
        var plain = new Intl.NumberFormat(tag, { useGrouping: false });
        for (var d = 0; d < 10; d++) s.digits[plain.format(d)] = String(d);
        return s;
      });
    },
    dateParts: function (tag, ms) {
      var fs = pegfallIntl.cached('d|' + tag, function () {
        var zone = { timeZone: 'UTC', calendar: 'gregory' };
        return {
          date: new Intl.DateTimeFormat(tag, Object.assign({ dateStyle: 'short' }, zone)),
          time: new Intl.DateTimeFormat(tag, Object.assign({ timeStyle: 'medium' }, zone)),
          year: new Intl.NumberFormat(tag, { useGrouping: false, minimumIntegerDigits: 4 }),
        };
      });
      var when = new Date(ms);
      // The short date with its year in four digits or more, a space, the time with seconds.
      var parts = fs.date.formatToParts(when).map(function (p) {
        return p.type === 'year' ? { type: 'year', value: fs.year.format(when.getUTCFullYear()) } : p;
      });
      parts.push({ type: 'literal', value: ' ' });
      return parts.concat(fs.time.formatToParts(when));
    },
    // The number a text names, as plain ASCII digits, or null.
    readNumber: function (tag, raw) {
      var s = pegfallIntl.symbols(tag);
      var text = raw.trim();
      var spaces = /[\u00a0\u202f\u2009\u2007 ]/g;
      var group = s.group.replace(spaces, ' ');
      text = text.replace(spaces, ' ');
      var out = '';
      for (var i = 0; i < text.length; i++) {
        var ch = text[i];
        if (ch in s.digits) out += s.digits[ch];
        else if (ch === group && group !== '') out += ',';
        else if (ch === s.decimal) out += '.';
        else if (ch === s.minus || ch === '-' || ch === '\u2212') out += '-';
        else if (ch === '\u200e' || ch === '\u200f' || ch === '\u061c') continue;
        else return null;
      }
      // Groups only between digits, before the decimal separator.
      if (!/^-?\d{1,3}(,\d+)*(\.\d+)?$/.test(out) && !/^-?\d+(\.\d+)?$/.test(out)) return null;
      return out.replace(/,/g, '');
    },
    // The moment a text in the general form names, in milliseconds from 1970, or NaN.
    readDate: function (tag, raw) {
      var plain = function (t) { return t.replace(/[\u00a0\u202f\u2009\u2007]/g, ' '); };
      var text = plain(raw.trim());
      var s = pegfallIntl.symbols(tag);
      // The form's fields in order, from a sample moment (in the afternoon, so the
      // day period shows).
      var layout = pegfallIntl.dateParts(tag, Date.UTC(2001, 10, 22, 15, 4, 5));
      var am = plain(pegfallIntl.dateParts(tag, Date.UTC(2001, 10, 22, 3, 4, 5)).filter(function (p) { return p.type === 'dayPeriod'; }).map(function (p) { return p.value; }).join(''));
      var field = {};
      var at = 0;
      for (var i = 0; i < layout.length; i++) {
        var p = layout[i];
        if (p.type === 'literal') {
          var lit = plain(p.value);
          if (text.substr(at, lit.length) !== lit) return NaN;
          at += lit.length;
        } else if (p.type === 'dayPeriod') {
          var pm = plain(p.value);
          if (text.substr(at, pm.length) === pm) { field.pm = true; at += pm.length; }
          else if (am && text.substr(at, am.length) === am) { field.pm = false; at += am.length; }
          else return NaN;
        } else {
          var digits = '';
          while (at < text.length && text[at] in s.digits) digits += s.digits[text[at++]];
          if (digits === '') return NaN;
          field[p.type] = parseInt(digits, 10);
        }
      }
      if (at !== text.length) return NaN;
      var hour = field.hour;
      if (field.pm !== undefined) hour = (hour % 12) + (field.pm ? 12 : 0);
      var when = new Date(0);
      when.setUTCFullYear(field.year, field.month - 1, field.day);
      when.setUTCHours(hour, field.minute, field.second, 0);
      var ms = when.getTime();
      // Only a text this culture would write itself reads back (not one from another culture).
      var again = plain(pegfallIntl.dateParts(tag, ms).map(function (p) { return p.value; }).join(''));
      return again === text ? ms : NaN;
    },
  },

  pegfall_intl_canonical__deps: ['$pegfallIntl'],
  pegfall_intl_canonical: function (tagPtr) {
    try {
      var tag = Intl.getCanonicalLocales(UTF8ToString(tagPtr))[0];
      if (Intl.NumberFormat.supportedLocalesOf([tag]).length === 0) return 0;
      return pegfallIntl.out(tag);
    } catch (e) {
      return 0;
    }
  },

  pegfall_intl_number__deps: ['$pegfallIntl'],
  pegfall_intl_number: function (tagPtr, form, digits, valuePtr) {
    var value = UTF8ToString(valuePtr);
    // The decimal text is formatted as written, without passing through a double.
    // Nothing may throw into the program: a failure gives no text (the caller keeps
    // the plain digits).
    try {
      return pegfallIntl.out(pegfallIntl.numbers(UTF8ToString(tagPtr), form, digits).format(value));
    } catch (e) {
      return 0;
    }
  },

  pegfall_intl_read_number__deps: ['$pegfallIntl'],
  pegfall_intl_read_number: function (tagPtr, textPtr) {
    try {
      return pegfallIntl.out(pegfallIntl.readNumber(UTF8ToString(tagPtr), UTF8ToString(textPtr)));
    } catch (e) {
      return 0;
    }
  },

  pegfall_intl_read_date__deps: ['$pegfallIntl'],
  pegfall_intl_read_date: function (tagPtr, textPtr) {
    try {
      return pegfallIntl.readDate(UTF8ToString(tagPtr), UTF8ToString(textPtr));
    } catch (e) {
      return NaN;
    }
  },
  pegfall_intl_date__deps: ['$pegfallIntl'],
  pegfall_intl_date: function (tagPtr, ms) {
    try {
      return pegfallIntl.out(pegfallIntl.dateParts(UTF8ToString(tagPtr), ms).map(function (p) { return p.value; }).join(''));
    } catch (e) {
      return 0;
    }
  },

});
