// Comma-separated text as RFC 4180 writes it, and as people's files actually come: a byte
// order mark, ";" instead of ",", CRLF or LF line ends, empty lines, quoted fields holding
// separators, quotes ("") and line breaks.

export type CsvSeparator = ',' | ';';

/** One field, quoted only when it holds a separator, a quote or a line break. */
function field(value: string, separator: CsvSeparator): string {
  return value.includes(separator) || /["\r\n]/.test(value) ? `"${value.replace(/"/g, '""')}"` : value;
}

/** The rows as CSV text: CRLF after every line, as RFC 4180 has it. */
export function writeCsv(rows: readonly (readonly string[])[], separator: CsvSeparator = ','): string {
  return rows.map((row) => row.map((value) => field(value, separator)).join(separator) + '\r\n').join('');
}

/**
 * The separator of a file: the one of "," and ";" that occurs more often outside quotes in
 * its first line (";" files write decimal commas, so the first line decides).
 */
export function detectSeparator(text: string): CsvSeparator {
  let commas = 0;
  let semicolons = 0;
  let quoted = false;
  for (const char of stripBom(text)) {
    if (char === '"') quoted = !quoted;
    else if (!quoted && (char === '\n' || char === '\r')) break;
    else if (!quoted && char === ',') commas++;
    else if (!quoted && char === ';') semicolons++;
  }
  return semicolons > commas ? ';' : ',';
}

function stripBom(text: string): string {
  return text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
}

/** A row of the file with the line it starts on (1-based), for messages about it. */
export interface CsvRow {
  line: number;
  fields: string[];
}

/**
 * The rows of CSV text. Lines that hold nothing but blanks are skipped; a quote inside an
 * unquoted field is kept as text; an unterminated quote runs to the end of the text.
 */
export function parseCsv(input: string, separator: CsvSeparator = detectSeparator(input)): CsvRow[] {
  const text = stripBom(input);
  const rows: CsvRow[] = [];
  let fields: string[] = [];
  let value = '';
  let quoted = false;
  let wasQuoted = false;
  let line = 1;
  let rowLine = 1;
  const endField = () => {
    fields.push(value);
    value = '';
    wasQuoted = false;
  };
  const endRow = () => {
    const quotedLast = wasQuoted;
    endField();
    if (fields.length > 1 || fields[0].trim() !== '' || quotedLast) rows.push({ line: rowLine, fields });
    fields = [];
  };
  for (let i = 0; i < text.length; i++) {
    const char = text[i];
    if (quoted) {
      if (char === '"') {
        if (text[i + 1] === '"') {
          value += '"';
          i++;
        } else quoted = false;
      } else {
        if (char === '\n') line++;
        value += char;
      }
    } else if (char === '"' && value.trim() === '' && !wasQuoted) {
      quoted = true;
      wasQuoted = true;
      value = '';
    } else if (char === separator) {
      endField();
    } else if (char === '\r' || char === '\n') {
      if (char === '\r' && text[i + 1] === '\n') i++;
      endRow();
      line++;
      rowLine = line;
    } else {
      value += char;
    }
  }
  if (value !== '' || fields.length > 0 || wasQuoted) endRow();
  return rows;
}
